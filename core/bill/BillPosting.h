#pragma once
#include <functional>
#include "core/bill/BillDef.h"
#include "platform/db/Connection.h"

#include <QVariantMap>
#include <memory>
#include <stdexcept>
#include <vector>

// A bill as stored or about to be: header values by column and the lines with their SH.
struct BillData {
    QVariantMap header;               // BillCode empty for a bill not stored yet
    std::vector<QVariantMap> lines;   // each holds SH and the line columns
    // A new single-row bill stored under the code in its header (the code shown at its start).
    bool insertAs = false;
    QString code() const { return header.value(QStringLiteral("BillCode")).toString().trimmed(); }
    bool isNew() const { return insertAs || code().isEmpty(); }
    // A stored bill's save: the bill as the form loaded it. The save is refused, writing
    // nothing, when the stored header or lines are no longer so (changed elsewhere meanwhile).
    std::shared_ptr<const BillData> asLoaded;
};

// The refusal of a save whose bill was changed on another workstation since it was loaded.
inline const QString BillChangedElsewhere = QStringLiteral("该单据已被其他用户修改，请关闭后重新打开。");

// A refusal of the bill's rules (audited meanwhile, referred to by a payment ...): nothing
// was written and the message says why.
class BillRefused : public std::runtime_error {
public:
    explicit BillRefused(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Runs a step of a posting for an entry form: a refusal or a database failure puts its
// message in error and gives false.
bool tryPosting(const std::function<void()> &step, QString &error);

// The one posting path of a bill type, called alike by its list page, its entry form and the
// tests. Each of save, audit, unaudit and remove is one transaction; the state changes by a
// guarded update, so a bill changed meanwhile on another workstation is refused, never posted
// twice. A bill type derives to add what its description cannot say.
class BillPosting {
public:
    BillPosting(const BillDef &def, db::Connection &c);
    virtual ~BillPosting();

    const BillDef &def() const { return m_def; }
    db::Connection &connection() const { return m_c; }

    // The stored bill, lines in SH order; an empty header when there is none. Throws DbError.
    BillData load(const QString &code) const;
    // Stores the header and exactly these lines as a draft, deleting the bill's other lines;
    // a new bill takes a fresh code, written back into data, unless it keeps the code shown
    // (insertAs; a code taken meanwhile is refused). Returns the code.
    QString save(BillData &data);
    void audit(const QString &code);
    void unaudit(const QString &code);
    // Deletes a draft and its lines.
    void remove(const QString &code);
    // Stores the invoice number of a bill, audited or not; IsFp tells whether the trimmed
    // number is not empty.
    void setInvoice(const QString &code, const QString &number);

    // Whether a line of the table names the bill in BusBillCode (receipts and payments).
    static bool referencedBy(db::Connection &c, const QString &linesTable, const QString &code);

protected:
    // After the save committed, in a transaction of its own whose failure is ignored (last
    // prices): a bill refused writes none of it.
    virtual void afterSave(const BillData &data);
    // The bill type's own header columns and refusals, before anything is written.
    virtual void prepareSave(BillData &data);
    // Inside the save transaction of a stored bill, before its lines are replaced: what the
    // new lines keep of the stored ones (an order's received quantities).
    virtual void keepStored(const QString &code, std::vector<QVariantMap> &lines);
    // Inside the save transaction, before anything is written: refusals that must see what
    // is stored at the moment of writing (the bills a line names, a partner's opening balance).
    virtual void insideSave(const BillData &data);
    // Inside the save transaction, before anything is written: what the bill takes that
    // another may have taken meanwhile (an order's first-bill discount); it may change the
    // bill, and the caller sees the change in the data it saved.
    virtual void claimInsideSave(BillData &data);
    // Inside the delete transaction, before the row goes.
    virtual void insideRemove(const QString &code);
    // Inside the audit or un-audit transaction, after the state changed and stock was
    // posted: orders, money, refusals (thrown as BillRefused).
    virtual void onAudit(const BillData &stored);
    virtual void onUnaudit(const BillData &stored);
    // A fixed SQL condition on the header row that the state change to `toAudited` also
    // needs (an order's un-audit: nothing delivered), and the refusal when it fails.
    virtual QString stateGuard(bool toAudited) const;
    virtual QString guardRefusal(bool toAudited) const;

private:
    // A figure of a line or the header, a line's quantity at its price or a sum beyond the
    // money range is refused, naming its line, before anything is written.
    void checkFigures(const BillData &data) const;
    // The header's bill amount and quantity, where it gives them, become the sums of the
    // lines stored: a box a form forgot to recompute is never what is kept.
    void sumLines(BillData &data) const;
    // The guarded change of the audit state; returns the header as it now stands.
    QVariantMap setState(const QString &code, bool to);
    void insertLines(const QString &code, const std::vector<QVariantMap> &lines);
    QString column(const QString &table, const QString &name) const;
    BillData loadStored(const QString &code) const;
    // Empty when there is none; `lock`: the row is held until the transaction ends (PostgreSQL).
    QVariantMap storedHeader(const QString &code, bool lock = false) const;
    // Inside the save transaction: the stored bill is still as loaded, else BillRefused.
    void checkAsLoaded(const QString &code, const BillData &loaded) const;
    std::vector<QVariantMap> storedLines(const QString &code) const;

    BillDef m_def;
    db::Connection &m_c;
};
