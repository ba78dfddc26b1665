/*
 * Drives the entry dialog of a bill that is stored as a header alone: it lays out labelled boxes,
 * loads and saves the header through the bill type's posting and, in the draft flow, audits it.
 * AddRecord, EditRecord and ViewRecord set up the state and then block in exec(). The buttons
 * share that state: m_code is the bill's stored code, m_loaded the bill as last read, and FIfSave
 * tells whether this dialog has saved it. A draft save locks the boxes and opens the way to the
 * audit; starting another bill unlocks them.
 */
#include "core/bill/TfrmBaseSingleBillInput.h"

#include "core/bill/EntryGrid.h"
#include "core/bill/TfrmTradeBillInput.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/text/Common.h"
#include "core/system/Clock.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// The output is written in both cases: text that does not parse leaves zero there, not the
// caller's former amount. The pointer must not be null.
bool moneyText(const QString &text, db::Money *out)
{
    db::Money m;
    const bool ok = db::Money::parse(text.trimmed(), &m);
    *out = ok ? m : db::Money();
    return ok;
}

TfrmBaseSingleBillInput::TfrmBaseSingleBillInput(const BillDef &def, QWidget *parent)
    : TfrmBaseBaseInfoInput(parent), m_def(def)
{
    setObjectName(def.formName);
    lbCode->setText(QStringLiteral("单据编号"));
    edtCode->setReadOnly(true);
    dDate = new QDateEdit(this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dDate->setCalendarPopup(true);
    dDate->setDate(Clock::today());
    auto *dateLabel = new QLabel(QStringLiteral("业务日期"), this);
    dateLabel->setGeometry(24, 56, 72, 21);
    lbCode->setGeometry(24, 24, 72, 21);
    edtCode->setGeometry(100, 24, 260, 21);
    dDate->setGeometry(100, 56, 260, 21);
    // Stays off until a new bill has been saved, so a started entry is not replaced by the next.
    btnAdd->setEnabled(false);
    // m_edits gathers the boxes that a draft save locks and a new bill unlocks; addRow adds the
    // later ones.
    m_edits.add(dDate);
    m_edits.add(edtCode);   // where a dialog lets a new bill's code be typed over
    // Types stored as audited keep the base's save and add and get no btnSH. The null tests on
    // btnSH further down therefore tell the two flows apart.
    if (!def.savedAudited) {
        btnSH = new QPushButton(QStringLiteral("审核(&Y)"), this);
        btnSH->setObjectName(QStringLiteral("btnSH"));
        btnSH->resize(btnSave->size());
        // The draft flow replaces the base's save and add.
        disconnect(btnSave, nullptr, this, nullptr);
        // Otherwise one click would run both the base's slot and the draft slot; btnAddDraftClick
        // calls the base's step itself.
        disconnect(btnAdd, nullptr, this, nullptr);
        connect(btnSave, &QPushButton::clicked, this, &TfrmBaseSingleBillInput::btnSaveDraftClick);
        connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseSingleBillInput::btnAddDraftClick);
        connect(btnSH, &QPushButton::clicked, this, &TfrmBaseSingleBillInput::btnSHClick);
    }
}

// Chooses as the list page does, so a bill type's own posting rules hold in the dialog and in the
// list alike.
std::unique_ptr<BillPosting> TfrmBaseSingleBillInput::posting() const
{
    if (m_def.posting)
        return m_def.posting(m_def, dm->ADOCon);
    return std::make_unique<BillPosting>(m_def, dm->ADOCon);
}

QString TfrmBaseSingleBillInput::autoCode() const
{
    // A failure yields an empty code instead of an error: the dialog still opens, and CanSave
    // refuses the blank code later.
    try {
        return dm ? dm->GetBillCode(m_def.table, QStringLiteral("BillCode"), m_def.prefix) : QString();
    } catch (const std::exception &) {
        return {};
    }
}

void TfrmBaseSingleBillInput::addRow(const QString &caption, QWidget *box, QWidget *button)
{
    // Rows are 32 apart from 24 down. With m_rows at 2, y is 88, below the code row at 24 and the
    // date row at 56, and the dialog becomes at least 88 + 21 + 64 = 173 high. A dialog that is
    // already higher keeps its height.
    const int y = 24 + 32 * m_rows++;
    auto *label = new QLabel(caption, this);
    label->setGeometry(24, y, 72, 21);
    label->setBuddy(box);
    // With a button the box ends at 336 and the button spans 338 to 360, the same right edge as a
    // box of full width, 100 + 260.
    box->setGeometry(100, y, button ? 236 : 260, 21);
    if (button)
        button->setGeometry(338, y, 22, 21);
    m_edits.add(box);
    // Null for a row without a button, so m_edits has to accept that.
    m_edits.add(button);
    resize(400, qMax(height(), y + 21 + 64));
}

QLineEdit *TfrmBaseSingleBillInput::textBox(const char *name, const QString &caption, int limit)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    // A limit of zero or less means the length is not restricted.
    if (limit > 0)
        limitLength(e, caption, limit);
    addRow(caption, e);
    return e;
}

QLineEdit *TfrmBaseSingleBillInput::pickerBox(const char *name, const QString &caption, std::function<QString()> pick)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
    b->setText(QStringLiteral("..."));
    // The box is read-only to the user, so its text comes from pick(). Whatever pick() returns
    // replaces the old text, an empty string included.
    connect(b, &QToolButton::clicked, this, [e, pick = std::move(pick)] { e->setText(pick()); });
    addRow(caption, e, b);
    return e;
}

DropDownCombo *TfrmBaseSingleBillInput::listBox(const char *name, const QString &caption, std::function<QStringList()> items)
{
    auto *c = new DropDownCombo(this);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    // The items are asked for at each drop-down, so the list follows the stored data while the
    // dialog is open. If items() throws, the box is refilled with an empty list.
    c->onDropDown = [c, items = std::move(items)] {
        QStringList list;
        try {
            list = items();
        } catch (const std::exception &) {
        }
        c->refill(list);
    };
    addRow(caption, c);
    return c;
}

QLineEdit *TfrmBaseSingleBillInput::moneyBox(const char *name, const QString &caption)
{
    QLineEdit *e = textBox(name, caption);
    // The dialog keeps one money box: typedAmount and eventFilter work on the box of the last
    // call.
    m_money = e;
    m_moneyCaption = caption;
    e->installEventFilter(this);
    // Pasted and input-method text pass no key filter: the box's validator refuses them too.
    e->setValidator(EntryGrid::numberValidator(e));
    return e;
}

db::Money TfrmBaseSingleBillInput::typedAmount(const QString &empty, const QString &invalid)
{
    auto *box = qobject_cast<QLineEdit *>(m_money);
    const QString text = box ? box->text().trimmed() : QString();
    if (text.isEmpty())
        Refuse(box, empty);
    // Tested before parsing, so a figure that is too large gets its own message and not the one
    // for invalid text.
    if (db::Money::isOutOfRange(text))
        Refuse(box, m_moneyCaption + QStringLiteral("超出范围。"));
    db::Money m;
    // Zero is refused like unreadable text; a negative amount is not refused by this test.
    if (!moneyText(text, &m) || m.isZero())
        Refuse(box, invalid);
    return m;
}

int TfrmBaseSingleBillInput::accountId(const QString &text)
{
    bool ok = false;
    // Reads the form that showAccount writes: "12)Cash)1001" gives 12. Text without a leading
    // number gives 0, which putAccount treats as no account.
    const int id = TextBefore(text, QStringLiteral(")")).trimmed().toInt(&ok);
    return ok ? id : 0;
}

void TfrmBaseSingleBillInput::putAccount(QVariantMap &header, const QString &text, const AccountColumns &cols)
{
    const int id = accountId(text);
    // Without an account the id is stored as null, not as 0, which showAccount later reads as
    // nothing chosen.
    header.insert(cols.id, id > 0 ? QVariant(id) : QVariant());
    header.insert(cols.name, GetNameFromText(text));
    header.insert(cols.code, GetRestFromText(text));
}

void TfrmBaseSingleBillInput::showAccount(DropDownCombo *box, const QVariantMap &header, const AccountColumns &cols)
{
    box->clear();
    // Id 12, name Cash and code 1001 become "12)Cash)1001", which accountId can split again. The
    // three values go into one arg() call, so a "%2" inside a name is not replaced in turn. The
    // single item added to the emptied box becomes the current one.
    if (!header.value(cols.id).isNull())
        box->addItem(QStringLiteral("%1)%2)%3").arg(header.value(cols.id).toString(), header.value(cols.name).toString().trimmed(),
                                                     header.value(cols.code).toString().trimmed()));
}

void TfrmBaseSingleBillInput::resizeEvent(QResizeEvent *event)
{
    TfrmBaseBaseInfoInput::resizeEvent(event);
    if (!btnSH)
        return;
    // The base has placed btnClose by now; the others line up to its left with gaps of 8, each
    // positioned from the one before, so the order of the moves matters.
    const int y = btnClose->y();
    btnSH->move(btnClose->x() - 8 - btnSH->width(), y);
    btnSave->move(btnSH->x() - 8 - btnSave->width(), y);
    btnAdd->move(btnSave->x() - 8 - btnAdd->width(), y);
}

bool TfrmBaseSingleBillInput::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key before the money box sees it.
    if (watched == m_money && event->type() == QEvent::KeyPress && !figureKey(static_cast<QKeyEvent *>(event)))
        return true;
    return TfrmBaseBaseInfoInput::eventFilter(watched, event);
}

void TfrmBaseSingleBillInput::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    // Lists are filled when they drop down, so clearing them here removes the last choice without
    // losing anything needed.
    for (QComboBox *c : findChildren<QComboBox *>())
        c->clear();
    m_code.clear();
    m_loaded.reset();
    FIfSave = false;
    m_edits.set(false);
    edtCode->setText(autoCode());
    dDate->setDate(Clock::today());
    btnSave->setEnabled(true);
    btnAdd->setEnabled(false);
    if (btnSH)
        btnSH->setEnabled(true);
    // Blocks until the dialog closes, so all state has to be set before it.
    exec();
}

void TfrmBaseSingleBillInput::load(const QString &code)
{
    const BillData stored = posting()->load(code);
    // A code that is not stored gives an empty header and leaves the boxes, m_code and m_loaded as
    // they were.
    if (stored.header.isEmpty())
        return;
    // Kept unchanged while the user types: store() passes it along with the edited header, so the
    // posting has the bill as it was read.
    m_loaded = std::make_shared<const BillData>(stored);
    m_code = stored.code();
    edtCode->setText(m_code);
    dDate->setDate(db::variantToDateTime(stored.header.value(QStringLiteral("dDate"))).date());
    showHeader(stored.header);
}

void TfrmBaseSingleBillInput::EditRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    // False although the bill is stored: btnSHClick asks for a save in this dialog before it
    // audits.
    FIfSave = false;
    btnSave->setEnabled(true);
    try {
        load(ACode);
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    exec();
}

void TfrmBaseSingleBillInput::ViewRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::ViewRecord(ACode);
    try {
        load(ACode);
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    exec();
}

void TfrmBaseSingleBillInput::CanSave()
{
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, m_def.resolvedTexts().blankCode);
    // Asked for new bills alone, since an edited bill would find its own code in the table. The
    // code can still be taken between this test and the save; store() takes over the code the
    // posting returns.
    if (FOpt == otAdd && dm->HaveValue(m_def.table, QStringLiteral("BillCode"), edtCode->text().trimmed()))
        Refuse(nullptr, m_def.resolvedTexts().codeTaken);
}

void TfrmBaseSingleBillInput::refreshList()
{
    // The page behind the dialog shows what is stored.
    db::DataSet *ds = m_def.dataSet;
    if (!ds || !ds->Active())
        return;
    // The bill is already stored or audited when this runs, so a failing requery is not reported
    // as if that had failed.
    try {
        ds->Requery();
        ds->Locate(QStringLiteral("BillCode"), m_code);
    } catch (const db::DbError &) {
    }
}

bool TfrmBaseSingleBillInput::store(bool add)
{
    BillData data;
    data.header = headerValues();
    // Midnight is set explicitly, so the business date carries no time of day.
    data.header.insert(QStringLiteral("dDate"), QDateTime(dDate->date(), QTime(0, 0)));
    // A new bill goes in under the code shown. An edit uses m_code, the code it was loaded with,
    // and not the text of the box.
    if (add) {
        data.header.insert(QStringLiteral("BillCode"), edtCode->text().trimmed());
        data.insertAs = true;
    } else {
        data.header.insert(QStringLiteral("BillCode"), m_code);
        data.asLoaded = m_loaded;
    }
    try {
        m_code = posting()->save(data);
        // Another workstation may have stored the code shown meanwhile: the bill took the next.
        edtCode->setText(m_code);
    } catch (const BillRefused &e) {
        ShowWarning(e.message(), QStringLiteral("系统警告"));
        return false;
    } catch (const std::exception &e) {
        ShowWarning(QStringLiteral("提示：") + QString::fromUtf8(e.what()), QStringLiteral("系统警告"));
        return false;
    }
    // A later save of this dialog checks against the bill as it now stands.
    try {
        // The save has already succeeded here, so a failing read just drops the copy and the
        // result stays true.
        m_loaded = std::make_shared<const BillData>(posting()->load(m_code));
    } catch (const db::DbError &) {
        m_loaded.reset();
    }
    refreshList();
    return true;
}

bool TfrmBaseSingleBillInput::AddToSave() { return store(true); }
bool TfrmBaseSingleBillInput::EditToSave() { return store(false); }

void TfrmBaseSingleBillInput::btnSaveDraftClick()
{
    if (!runCanSave())
        return;
    bool ok = false;
    if (FOpt == otAdd)
        ok = AddToSave();
    else if (FOpt == otEdit)
        ok = EditToSave();
    if (!ok)
        return;   // the refusal has been told
    // Save and boxes are locked together, so what the dialog shows remains what was stored until
    // the audit.
    btnSave->setEnabled(false);
    m_edits.set(true);
    if (FOpt == otAdd)
        btnAdd->setEnabled(true);
    FIfSave = true;
    ShowInfo(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"), QStringLiteral("友情提示"));
}

void TfrmBaseSingleBillInput::btnAddDraftClick()
{
    // The base's step runs first and the draft flow's own resets follow. m_code is cleared so that
    // an audit cannot reach the previous bill.
    btnAddClick();
    for (QComboBox *c : findChildren<QComboBox *>())
        c->clear();
    m_code.clear();
    FIfSave = false;
    m_edits.set(false);
    dDate->setDate(Clock::today());
    // Auditing the previous bill switched this off.
    if (btnSH)
        btnSH->setEnabled(true);
    if (m_newBillFocus)
        m_newBillFocus->setFocus();
}

bool TfrmBaseSingleBillInput::AuditBill()
{
    try {
        // For a new bill the table itself is asked, so a cleared m_code or a bill deleted
        // meanwhile stops here with a clear message.
        if (FOpt == otAdd && !dm->HaveValue(m_def.table, QStringLiteral("BillCode"), m_code)) {
            ShowWarning(QStringLiteral("本单据尚未保存，不能执行审核操作。"), QStringLiteral("系统警告"));
            return false;
        }
        // The list's audit right, which may have changed since the dialog opened.
        if (!m_def.menuName.isEmpty() && !dm->CanUse(m_def.menuName, QStringLiteral("ToolButton1"))) {
            ShowWarning(QStringLiteral("您没有审核该单据的权限。"), QStringLiteral("系统警告"));
            return false;
        }
        // What was saved is posted: the dialog, locked since the save, shows it.
        posting()->audit(m_code);
    } catch (const BillRefused &e) {
        ShowWarning(e.message(), QStringLiteral("系统警告"));
        return false;
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
        return false;
    }
    refreshList();
    // Used without a null test because this belongs to the draft flow, where the constructor
    // created the button. With both buttons off, the audited bill cannot be saved or audited again
    // from here.
    btnSH->setEnabled(false);
    btnSave->setEnabled(false);
    return true;
}

void TfrmBaseSingleBillInput::btnSHClick()
{
    if (!FIfSave)
        return void(ShowWarning(QStringLiteral("单据未保存，不能执行审核过程。"), QStringLiteral("系统警告")));
    // AuditBill has already told the reason; this adds the outcome.
    if (!AuditBill())
        return void(ShowError(QStringLiteral("单据（审核）失败！"), QStringLiteral("错误提示")));
    if (FOpt == otAdd)
        btnAdd->setEnabled(true);
    ShowInfo(QStringLiteral("单据审核成功,本单已生效！"), QStringLiteral("友情提示"));
}
