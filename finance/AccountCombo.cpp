/*
 * Lists the money accounts afresh each time the box drops down and reads the chosen id back out of
 * the shown text. The text chosen before is remembered ahead of the query, so it can be found
 * again in the new list.
 */
#include "finance/AccountCombo.h"

#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/text/Common.h"
#include "finance/Settlement.h"

#include <stdexcept>

AccountCombo::AccountCombo(QWidget *parent, Gone gone, bool reportErrors) : DropDownCombo(parent)
{
    setObjectName(QStringLiteral("cbbBank"));
    setEditable(false);
    onDropDown = [this, gone, reportErrors] {
        const QString was = currentText();
        QStringList list;
        try {
            list = Settlement::accountTexts(dm->ADOCon);
        } catch (const db::DbError &e) {
            if (reportErrors)
                ShowError(e.message(), QStringLiteral("错误提示"));
        }
        if (gone == Gone::Kept)
            return refill(list);
        clear();
        addItems(list);
        // findText gives -1 for a vanished account, which leaves nothing chosen.
        setCurrentIndex(findText(was));
    };
}

int AccountCombo::accountId() const
{
    const QString account = currentText().trimmed();
    try {
        return account.isEmpty() ? 0 : GetIDFromText(account);
    } catch (const std::exception &) {
        return 0;
    }
}
