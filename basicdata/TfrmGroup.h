#pragma once
#include "core/forms/TfrmBase.h"
#include "platform/db/DataSet.h"

class DBGridEh;
class QPushButton;
struct LookupKind;

// One dialog keeps the six lookup lists (colours, brands, specifications, in/out types,
// settlement types, units): it lists the names of one kind, adds, changes and deletes them,
// and lets a caller pick one. Rows are addressed by their key, as two may share a name.
class TfrmGroup : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGroup(QWidget *parent = nullptr);
    ~TfrmGroup() override;

    // Opens the list of the kind (1 to 6) and shows the dialog modally.
    void ShowME(int kind);
    // The picked name (trimmed); empty until a row is chosen.
    QString FClassName;
    int FTableType = 0;

    // Opens a picker of the kind; the chosen name, or empty when closed without a choice.
    static QString Pick(int kind, QWidget *parent = nullptr);

    DBGridEh *DBGrid = nullptr;
    QPushButton *btnAdd = nullptr, *btnMod = nullptr, *btnDel = nullptr, *BitBtn1 = nullptr;
    QPushButton *btnClose = nullptr;
    db::DataSet dsQry;

    void btnAddClick();
    void btnModClick();
    void btnDelClick();
    void DBGridDblClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void open();
    QString nameColumn() const;
    // Appends or changes the current row; a failure discards it and shows the reason.
    bool post(bool append, const QString &name);

    const LookupKind *m_kind = nullptr;
};
