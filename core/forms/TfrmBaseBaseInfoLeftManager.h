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

protected:
    // A typed character would pick an item by its first letter: the box is chosen from only.
    // Tab, Shift+Tab, F4, Alt+Down and the arrows do what they do anywhere.
    void keyPressEvent(QKeyEvent *event) override;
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
    // With a category table in the description: N16 is actRefreshClass, N17-N19 add a
    // sibling, add a child and rename.
    QAction *N17 = nullptr, *N18 = nullptr, *N19 = nullptr;
    QPushButton *BitBtn1 = nullptr;       // "生成拼音简码", with a pinyin name column

    // The search fields a page offers (its fixed list: only these columns are searched).
    void setSearchFields(const std::vector<TFieldObj> &fields) { m_fields = fields; }

protected:
    // Fills cbbField; the base offers the fields of setSearchFields.
    virtual void FillComboBoxField();
    // Builds the condition from the typed value (bound) and refreshes the list.
    virtual void SearchRecord(const QString &AFieldName, const QString &AFieldValue, bool AExact);

    void addField(const QString &enName, const QString &chName);

    // The category tree: loaded when the page is first shown (root selected); a node change
    // lists the node's rows and those below it.
    void LoadTree();
    void tvClassChange();
    // Writes IMCode of every listed row from its name ("生成拼音简码").
    void BitBtn1Click();
    void pageSet() override;
    void showEvent(QShowEvent *event) override;
    // The "查找(&S)" button and Enter in edtKey.
    void btnSearchClick();
    bool FormKeyPress(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<TFieldObj> m_fields;
    void reloadTreeKeepingChoice();

    bool m_treeLoaded = false;
    bool m_pressedOnCurrent = false;   // the mouse went down on the node already chosen
};
