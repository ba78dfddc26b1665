#pragma once
#include "core/forms/FormTypes.h"
#include "core/forms/TfrmBaseBaseInfoManager.h"

#include <QComboBox>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;

// The search-field box: emptied and refilled by the page each time it drops down.
class TFieldComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void aboutToDropDown();
};

// Master-data list pages with a search strip and a category tree on the left.
class TfrmBaseBaseInfoLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoLeftManager(QWidget *parent = nullptr);

    QWidget *Panel2 = nullptr;
    QLabel *lbField = nullptr;
    TFieldComboBox *cbbField = nullptr;
    QLineEdit *edtKey = nullptr;
    QCheckBox *cbxLike = nullptr;      // checked: exact match
    QPushButton *btnSearch = nullptr;
    QTreeWidget *tvClass = nullptr;
    QSplitter *BaseLeft = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *actRefreshClass = nullptr;   // "刷新类别": the page reloads its tree

    // The search fields a page offers (its fixed list: only these columns are searched).
    void setSearchFields(const std::vector<TFieldObj> &fields) { m_fields = fields; }

protected:
    // Fills cbbField; the base offers the fields of setSearchFields.
    virtual void FillComboBoxField();
    // Builds the condition from the typed value (bound) and refreshes the list.
    virtual void SearchRecord(const QString &AFieldName, const QString &AFieldValue, bool AExact);

    void addField(const QString &enName, const QString &chName);
    // The "查找(&S)" button and Enter in edtKey.
    void btnSearchClick();
    bool FormKeyPress(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<TFieldObj> m_fields;
};
