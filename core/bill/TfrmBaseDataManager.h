#pragma once
#include "core/bill/BillDef.h"
#include "core/forms/PageToolBar.h"
#include "core/forms/TfrmBaseManager.h"
#include "platform/ui/DBGridEh.h"

#include <functional>
#include <memory>

class BillPosting;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// Bill list pages: toolbar, main grid, pop-up menu, navigation and sorting. The ten
// operations have defaults from the page's bill description, each through the bill type's
// one posting; after each the page shows what is stored.
// The audit (or un-audit) of a list page's bill through its posting: the posting decides on
// the stored state; the list shows what is stored, then the outcome is said.
void postFromList(BillPosting &posting, const BillDef::Texts &texts, bool audit, const QString &code,
                  const std::function<void(const QString &)> &reload);

class TfrmBaseDataManager : public TfrmBaseManager, public ListPageButtons {
    Q_OBJECT
public:
    explicit TfrmBaseDataManager(QWidget *parent = nullptr);
    ~TfrmBaseDataManager() override;

    QToolBar *ttBar = nullptr;
    QToolButton *btnSh = nullptr, *btnNoSh = nullptr;
    DBGridEh *DBGridMain = nullptr;
    QMenu *PopupMenu = nullptr;

    const BillDef &bill() const { return m_bill; }

    // Whether a sales receipt (purchase payment) line names the bill.
    bool CheckSXSKBill(const QString &billCode) const;
    bool CheckJHFKBill(const QString &billCode) const;

    // The operations, public so that tests and the main window can run them.
    virtual void AddRecord();
    virtual void EditRecord();
    virtual void DelRecord();
    virtual void ViewRecord();
    virtual void RefreshRecord();
    virtual void PrintRecord();
    virtual void ConfirRecord();   // audit the selected bill
    virtual void CancelRecord();   // un-audit the selected bill
    // "更新发票号": asks for the invoice number of the selected bill and stores it.
    void UpdateInvoiceNumber();
    QAction *N19 = nullptr;        // its pop-up item, on bill types with invoices

protected:
    // The page's bill type: binds the grid, its columns and sums.
    void setBill(const BillDef &def);
    std::unique_ptr<BillPosting> posting() const;
    bool hasCurrentRow() const;
    QString currentCode() const;
    bool currentAudited() const;
    // Reloads the list as last searched and moves back to the bill of this code.
    virtual void reload(const QString &keepCode);
    // After an add: the bills saved join the list as it stands, which is not searched again;
    // the last is the current row.
    virtual void showAdded(const QStringList &codes) { reload(codes.value(codes.size() - 1)); }
    // Whether the operation behind the button may run now (rights and state).
    bool allowed(const QToolButton *button) const;
    QVBoxLayout *bodyLayout() const { return m_body; }
    // Opens the list when the page first shows, before its saved layout is put on the grid.
    virtual void openList() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Form { Add, Edit, View };
    void runForm(Form mode, const QString &code);

    BillDef m_bill;
    QVBoxLayout *m_body = nullptr;
    bool m_shown = false;
};
