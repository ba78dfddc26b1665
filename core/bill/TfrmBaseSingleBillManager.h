#pragma once
#include "core/bill/BillDef.h"
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"

#include <memory>

class BillPosting;
class QToolButton;

// List pages of single-row bills (opening balances, advances, bank bills): every bill of its
// kind on the master-data list, the entry dialog for new and draft bills, delete, and, for
// bills with an audit step, "审核" (ToolButton1) and "去审" (ToolButton2), each through the
// bill type's one posting.
class TfrmBaseSingleBillManager : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmBaseSingleBillManager(QWidget *parent = nullptr);

    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr;

    const BillDef &bill() const { return m_bill; }

    // Public so that tests and the main window can run them.
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void RefreshRecord(const QString &AWhere) override;
    virtual void ConfirRecord();   // audit the selected bill
    virtual void CancelRecord();   // un-audit the selected bill

protected:
    // The bill type and its page: the page's table, key, order and kind condition come from
    // the bill; columns, sums and the dialog from the page.
    void setBill(const BillDef &def, MasterPage page);
    std::unique_ptr<BillPosting> posting() const;
    QString currentCode() const;
    bool currentAudited() const;
    // Lists the bills again and moves back to this one.
    void reload(const QString &keepCode);

private:
    BillDef m_bill;
};
