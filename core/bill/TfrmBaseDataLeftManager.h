#pragma once
#include "core/bill/TfrmBaseDataManager.h"
#include "core/forms/FormTypes.h"
#include "platform/db/DataSet.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class TFieldComboBox;

// Bill list pages with the search panel on the left (period, year and month lists, field
// search, audit state) and the lines of the current bill below the list.
class TfrmBaseDataLeftManager : public TfrmBaseDataManager {
    Q_OBJECT
public:
    explicit TfrmBaseDataLeftManager(QWidget *parent = nullptr);
    ~TfrmBaseDataLeftManager() override;

    QTabWidget *pgLeft = nullptr;
    QWidget *stLeft = nullptr;
    QListWidget *lsbYear = nullptr, *lsbMonth = nullptr;
    QDateEdit *dt1 = nullptr, *dt2 = nullptr;
    TFieldComboBox *cbbField = nullptr;
    QLineEdit *edtKey = nullptr;
    QCheckBox *cbxLike = nullptr;          // checked: exact match
    QPushButton *btnSearch = nullptr;
    QGroupBox *gbOption = nullptr;
    QRadioButton *btnShed = nullptr, *btnNotSh = nullptr, *btnAll = nullptr;
    DBGridEh *DBGridDetail = nullptr;
    QSplitter *splLeft = nullptr;          // the panel | the grids
    QSplitter *splDetail = nullptr;        // the list over the lines
    db::DataSet ado;                       // the current bill's lines

    const TSearchObj &searchObj() const { return FSearchObj; }

    void RefreshRecord() override;
    virtual void FillComboBoxField();
    // Reloads the bills of the period, field and state; every value bound.
    virtual void SearchRecord(const QString &ABeginDate, const QString &AEndDate, const QString &AFieldName,
                              const QString &AFieldValue, bool ALike, TBillState ABs);

protected:
    void setBill(const BillDef &def);
    void reload(const QString &keepCode) override;
    void showAdded(const QStringList &codes) override;
    void openList() override;
    void refreshDetail();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The list as the panel asks; the bills added outside it drop out.
    void search()
    {
        m_added.clear();
        SearchRecord(FSearchObj.FBeginDate, FSearchObj.FEndDate, FSearchObj.FFieldName, FSearchObj.FFieldValue,
                     FSearchObj.FLike, FSearchObj.FBs);
    }

    TSearchObj FSearchObj;

private:
    void thisMonth();
    void setPeriod(const QDate &from, const QDate &to);
    void lsbYearClick();
    void lsbMonthClick();
    void btnSearchClick();
    // The bill located in the list, or read by its code and appended (true); false when it is
    // not stored.
    bool listBill(const QString &code);
    int m_listener = 0;
    // Bills added since the last search that its period or state may leave out: a reload keeps
    // them listed.
    QStringList m_added;
};
