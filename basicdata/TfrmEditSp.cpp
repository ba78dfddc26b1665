/*
 * Edits one goods row of dm->dsQrySp. prepare() sets up the boxes for a mode without opening the
 * dialog, and the record methods add exec(). On saving, CanSave runs checkInputs, and fillRow then
 * converts the four figures, obtains the code and writes the row through SaveRow. AddToSave can
 * also open the dataset itself, so an item can be added while the goods list is closed. A code
 * change runs apart from all this in btn1Click, which renames the code in the database at once and
 * then closes the dialog.
 */
#include "basicdata/TfrmEditSp.h"

#include "basicdata/EntryFields.h"
#include "basicdata/TfrmGroup.h"
#include "core/bill/EntryGrid.h"
#include "core/data/CodeChange.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/TfrmClassSelect.h"
#include "core/system/Clock.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "core/text/Pinyin.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace {
const QString Inactive = QStringLiteral("停用");

// Money as the shortest text of its value ("12.5").
QString moneyText(const QVariant &v)
{
    QString t = db::Money::fromVariant(v).toString(4);
    // With "12.5000" three zeros go and "12.5" remains. "100.0000" loses its zeros and then the
    // point; the loop stops there because no point is left, so the zeros of "100" survive.
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t;
}
} // namespace

TfrmEditSp::TfrmEditSp(QWidget *parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditSp"));
    resize(560, 360);
    lbCode->setText(QStringLiteral("货品编码"));

    // Caption and box share one origin: the label is 64 wide and the box starts 66 to the right of
    // x.
    auto label = [this](const QString &caption, int x, int y, QWidget *buddy) {
        auto *l = new QLabel(caption, this);
        l->setGeometry(x, y, 64, 21);
        l->setBuddy(buddy);
    };
    auto edit = [this, &label](const char *name, const QString &caption, int x, int y, int w = 170) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x + 66, y, w, 21);
        label(caption, x, y, e);
        return e;
    };
    auto combo = [this, &label](const char *name, const QString &caption, int x, int y) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        // Must be editable: colours and brands may be free text, and lineEdit(), used below for
        // the picker buttons, returns null for a combo that is not.
        c->setEditable(true);
        c->setGeometry(x + 66, y, 170, 21);
        label(caption, x, y, c);
        return c;
    };
    // Left edges of the two columns. The left boxes run from 88 to 258, the right ones from 358 to
    // 528, and the remark box with its width of 440 also ends at 528.
    const int l = 22, r = 292;
    lbCode->setGeometry(l, 20, 64, 21);
    edtCode->setGeometry(l + 66, 20, 150, 21);
    btn1 = new QPushButton(QStringLiteral("..."), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setToolTip(QStringLiteral("编码修改"));
    btn1->setGeometry(l + 218, 20, 20, 21);
    // A push button in a dialog is auto-default, so without this Enter in a box could start the
    // code change.
    btn1->setAutoDefault(false);
    btn1->hide();
    edtName = edit("edtName", QStringLiteral("货品名称"), r, 20);
    edtKg = edit("edtKg", QStringLiteral("规格型号"), l, 50);
    edtDW = edit("edtDW", QStringLiteral("计量单位"), r, 50);
    cbbColor = combo("cbbColor", QStringLiteral("货品颜色"), l, 80);
    cbbPinpai = combo("cbbPinpai", QStringLiteral("货品品牌"), r, 80);
    edtClass = edit("edtClass", QStringLiteral("所属类别"), l, 110);
    edtClass->setReadOnly(true);
    cbbState = combo("cbbState", QStringLiteral("货品状态 "), r, 110);
    cbbState->addItems({Inactive, QStringLiteral("启用")});
    // Index 1 is 启用, so a new item starts in use; the order of addItems matters here.
    cbbState->setCurrentIndex(1);
    edtPrices = edit("edtPrices", QStringLiteral("预设进价"), l, 140);
    edtOutPrice = edit("edtOutPrice", QStringLiteral("预设售价"), r, 140);
    edtLow = edit("edtLow", QStringLiteral("库存下限"), l, 170);
    edtHi = edit("edtHi", QStringLiteral("库存上限"), r, 170);
    edtSN = edit("edtSN", QStringLiteral("条  形  码"), l, 200);
    edtIMCode = edit("edtIMCode", QStringLiteral("拼音简码"), r, 200);
    edtIMCode->setReadOnly(true);
    QPalette grey = edtIMCode->palette();
    grey.setColor(QPalette::Base, QColor(0xEC, 0xE9, 0xD8));
    edtIMCode->setPalette(grey);
    edtRemark = edit("edtRemark", QStringLiteral("货品备注"), l, 230, 440);
    // Each as long as its stored column.
    limitLength({{edtCode, QStringLiteral("商品编码")},
                 {edtName, QStringLiteral("货品名称")},
                 {edtKg, QStringLiteral("规格型号")},
                 {edtSN, QStringLiteral("条形码")}},
                50);
    // These two columns are longer and so stand apart from the group of 50.
    limitLength({{edtDW, QStringLiteral("计量单位")}, {edtRemark, QStringLiteral("货品备注")}}, 255);

    // Choices carried to the next item after an add.
    for (QLineEdit *keep : {edtKg, edtDW, edtClass})
        keep->setProperty(KeepOnClear, true);
    // Each right button draws the picker's icon: an action without one shows nothing.
    QAction *pick = EntryFields::rightButton(edtClass);
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("选择类别"));
    connect(pick, &QAction::triggered, this, &TfrmEditSp::edtClassRightButtonClick);
    // Pairs each box with its handler. The combos take part through their inner line edits, which
    // exist because combo() made them editable.
    const std::pair<QLineEdit *, void (TfrmEditSp::*)()> lookups[] = {
        {edtKg, &TfrmEditSp::edtKgRightButtonClick}, {edtDW, &TfrmEditSp::edtDWRightButtonClick},
        {cbbColor->lineEdit(), &TfrmEditSp::cbbColorRightButtonClick},
        {cbbPinpai->lineEdit(), &TfrmEditSp::cbbPinpaiRightButtonClick}};
    for (const auto &[box, click] : lookups) {
        QAction *list = EntryFields::rightButton(box);
        list->setText(QStringLiteral("..."));
        list->setToolTip(QStringLiteral("从列表中选择"));
        connect(list, &QAction::triggered, this, click);
    }
    // The filter must be installed on each numeric box, and eventFilter must name the same four; a
    // box in only one of the two places takes any key.
    for (QLineEdit *number : {edtPrices, edtOutPrice, edtLow, edtHi})
        number->installEventFilter(this);
    // Runs for changes by the program too, so fillFromRow sets the stored short code after the
    // name.
    connect(edtName, &QLineEdit::textChanged, this, [this](const QString &name) {
        edtIMCode->setText(NameToIMCode(name));
    });
    connect(btn1, &QPushButton::clicked, this, &TfrmEditSp::btn1Click);
}

// Looks at single keys, not at the whole text: "1-2" can be typed, and text pasted by mouse does
// not pass here. fillRow therefore parses each figure again.
bool TfrmEditSp::eventFilter(QObject *watched, QEvent *event)
{
    // edtPricesKeyPress: digits, the point, the minus, backspace and Enter only.
    if (event->type() == QEvent::KeyPress
        && (watched == edtPrices || watched == edtOutPrice || watched == edtLow || watched == edtHi)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        // The movement and delete keys are listed because the filter sees them too; without them
        // the user could not leave or correct the box.
        const bool allowed = (k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Period || k == Qt::Key_Minus
                          || k == Qt::Key_Backspace || k == Qt::Key_Return || k == Qt::Key_Enter
                          || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Left || k == Qt::Key_Right
                          || k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_Delete;
        if (!allowed)
            return true;
    }
    return TfrmBaseBaseInfoInput::eventFilter(watched, event);
}

// Calls the base first, then adds this form's part. An empty code is passed to the base because
// the row comes from the dataset's cursor. Kept apart from exec(), so the form can be set up
// without being shown.
void TfrmEditSp::prepare(TOpType mode)
{
    switch (mode) {
    case otAdd:
        TfrmBaseBaseInfoInput::AddRecord();
        startNewRecord(edtName);
        break;
    case otEdit:
        TfrmBaseBaseInfoInput::EditRecord(QString());
        // The row is held before it is read, so the boxes are filled from the held row.
        holdRecord(dm->dsQrySp);
        fillFromRow();
        edtName->setFocus();
        btn1->show();
        break;
    case otView:
        TfrmBaseBaseInfoInput::ViewRecord(QString());
        fillFromRow();
        break;
    }
}

void TfrmEditSp::AddRecord()
{
    prepare(otAdd);
    exec();
}

// The code argument is unused: the current row of dsQrySp is edited. With no dm or no row nothing
// opens.
void TfrmEditSp::EditRecord(const QString &)
{
    if (!dm || dm->dsQrySp.IsEmpty())
        return;
    prepare(otEdit);
    exec();
}

// Same conditions as EditRecord, but the row is not held and the code button is not shown.
void TfrmEditSp::ViewRecord(const QString &)
{
    if (!dm || dm->dsQrySp.IsEmpty())
        return;
    prepare(otView);
    exec();
}

// Does nothing without a current row. A read error is shown and the boxes after it keep their
// contents. The order matters in one place: edtName recomputes the short code when it is set, so
// IMCode is filled last.
void TfrmEditSp::fillFromRow()
{
    const db::DataSet &ds = dm->dsQrySp;
    if (!ds.Active() || ds.IsEmpty())
        return;
    try {
        auto text = [&ds](const char *f) { return ds.AsString(QLatin1String(f)).trimmed(); };
        edtCode->setText(text("SpCode"));
        edtName->setText(text("SpName"));
        edtKg->setText(text("SpKg"));
        edtDW->setText(text("SpDw"));
        cbbColor->setEditText(text("SpColor"));
        cbbPinpai->setEditText(text("SpPinPai"));
        cbbState->setEditText(text("SpState"));
        // Trailing zeros are dropped, so a price of 12.5000 reads "12.5" and parses back to the
        // same value.
        edtPrices->setText(moneyText(ds.FieldByName(QStringLiteral("SpPrice"))));
        edtOutPrice->setText(moneyText(ds.FieldByName(QStringLiteral("SpOutPrice"))));
        // Every figure shown as stored (to four places), so a save unchanged changes nothing.
        edtLow->setText(EntryGrid::plainNumber(ds.FieldByName(QStringLiteral("SpLow"))));
        edtHi->setText(EntryGrid::plainNumber(ds.FieldByName(QStringLiteral("SpHi"))));
        edtSN->setText(text("SpSN"));
        edtRemark->setText(text("SpNote"));
        // The class is shown as text, from which fillRow recovers the ID with GetIDFromText.
        edtClass->setText(dm->GetZlClassCodeAndName(QStringLiteral("ZlSpClass"), ds.AsInteger(QStringLiteral("ClassID"))));
        // The stored code, not the one the name would give today.
        edtIMCode->setText(text("IMCode"));
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
}

namespace {
// Hands a picked name to take, a callback because line edits need setText and combos setEditText.
// An empty or blank pick leaves the box as it was.
void pickInto(int kind, QWidget *parent, const std::function<void(const QString &)> &take)
{
    const QString name = TfrmGroup::Pick(kind, parent).trimmed();
    if (!name.isEmpty())
        take(name);
}
} // namespace

// The number selects which of TfrmGroup's lists is offered, so it belongs to the box that receives
// the name.
void TfrmEditSp::edtKgRightButtonClick() { pickInto(3, this, [this](const QString &n) { edtKg->setText(n); }); }
void TfrmEditSp::edtDWRightButtonClick() { pickInto(6, this, [this](const QString &n) { edtDW->setText(n); }); }
void TfrmEditSp::cbbColorRightButtonClick() { pickInto(1, this, [this](const QString &n) { cbbColor->setEditText(n); }); }
void TfrmEditSp::cbbPinpaiRightButtonClick() { pickInto(2, this, [this](const QString &n) { cbbPinpai->setEditText(n); }); }

void TfrmEditSp::edtClassRightButtonClick()
{
    TfrmClassSelect picker(this);
    picker.ShowMe(QStringLiteral("ZlSpClass"));
    // Set without a test, unlike pickInto: an empty result empties the box, and checkInputs then
    // refuses the save.
    edtClass->setText(picker.GetClass());
}

// Wraps the checks so that a failed database lookup stops the save with a message. Otherwise a
// duplicate code could not be ruled out.
void TfrmEditSp::CanSave()
{
    try {
        checkInputs();
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        Abort();
    }
}

// Works from hard rules to questions: required boxes, empty figures, the unique code, then the two
// points the user may confirm. Leaves through Refuse or Abort at the first objection.
void TfrmEditSp::checkInputs()
{
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, QStringLiteral("商品编码不能为空。"));
    if (edtName->text().trimmed().isEmpty())
        Refuse(edtName, QStringLiteral("货品名称不能为空。"));
    if (edtClass->text().trimmed().isEmpty())
        Refuse(edtClass, QStringLiteral("该货品所属分类不能为空，请检查是否添加了货品分类信息。"));
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("使用状态不能为空。"));
        cbbState->showPopup();
        Abort();
    }
    // An empty figure means 0 and is written into the box, since fillRow needs a text it can
    // parse.
    for (QLineEdit *number : {edtPrices, edtOutPrice, edtHi, edtLow})
        if (number->text().trimmed().isEmpty())
            number->setText(QStringLiteral("0"));
    if (FOpt == otAdd && dm->HaveValue(QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), edtCode->text()))
        Refuse(edtCode, QStringLiteral("注：货品编码具有唯一性，不能重复。系统已存在了相同的货品资料编码，重新录入。"));
    // A repeated barcode is allowed after a question, unlike a repeated code. An empty one is
    // skipped, so items without a barcode do not count as duplicates of each other.
    if (FOpt == otAdd && !edtSN->text().trimmed().isEmpty()
        && dm->HaveValue(QStringLiteral("ZlSpInfo"), QStringLiteral("SpSN"), edtSN->text())
        && !ShowQuestion(QStringLiteral("条形码已经有重复，是否继续录入？"), QStringLiteral("系统询问"))) {
        edtSN->setFocus();
        edtSN->selectAll();
        Abort();
    }
    // Asked on each save with this state, also if the item was already out of use before the edit.
    if (cbbState->currentText().trimmed() == Inactive
        && !ShowQuestion(QStringLiteral("是否真的要停用该货品资料？停用后将不能在业务单据中使用本货品资料，继续吗？"),
                         QStringLiteral("系统询问")))
        Abort();
}

// Converts the figures, then takes the code, then writes the row. Each step can return false
// before the dataset is touched.
bool TfrmEditSp::fillRow(bool append)
{
    // The callback below reads the values by position, so the order here must stay price, selling
    // price, lower limit, upper limit.
    struct Number {
        QLineEdit *box;
        QString caption;
        bool money;
        QVariant value;
    } numbers[] = {{edtPrices, QStringLiteral("预设进价"), true, {}},
                   {edtOutPrice, QStringLiteral("预设售价"), true, {}},
                   {edtLow, QStringLiteral("库存下限"), false, {}},
                   {edtHi, QStringLiteral("库存上限"), false, {}}};
    // Checked before the row is touched: a text that is no number is refused, never stored as 0.
    for (Number &n : numbers) {
        const QString t = n.box->text().trimmed();
        db::Money m;
        const bool ok = db::Money::parse(t, &m);
        // Prices keep the Money form, stock limits are stored as doubles. After a failed parse
        // this value goes nowhere, because the method returns just below.
        n.value = n.money ? m.toVariant() : QVariant(m.toDouble());
        if (!ok) {
            // Tells a number that is too large from a text that is no number, and quotes it as
            // typed.
            ShowWarning(db::Money::isOutOfRange(t) ? QStringLiteral("提示：%1“%2”超出范围。").arg(n.caption, t)
                                                   : QStringLiteral("提示：%1“%2”不是有效的数字。").arg(n.caption, t));
            n.box->setFocus();
            n.box->selectAll();
            return false;
        }
    }
    // Taken only after the figures passed, so a mistyped price does not use up an automatic code.
    const QString code = codeToSave(append);
    if (code.isEmpty())
        return false;
    return SaveRow(dm->dsQrySp, append, [&](db::DataSet &ds) {
        auto set = [&ds](const char *f, const QVariant &v) { ds.setFieldValue(QLatin1String(f), v); };
        set("SpCode", code);
        set("IMCode", edtIMCode->text().trimmed().left(20));
        set("SpSN", edtSN->text().trimmed());
        set("SpName", edtName->text().trimmed());
        set("SpKg", edtKg->text().trimmed());
        set("SpDw", edtDW->text().trimmed());
        set("SpNote", edtRemark->text().trimmed());
        set("SpState", cbbState->currentText().trimmed());
        set("SpColor", cbbColor->currentText().trimmed());
        set("SpPinPai", cbbPinpai->currentText().trimmed());
        set("SpPrice", numbers[0].value);
        set("SpOutPrice", numbers[1].value);
        set("SpLow", numbers[2].value);
        set("SpHi", numbers[3].value);
        set("ClassID", GetIDFromText(edtClass->text()));
        set("LastModDate", Clock::now());
        set("OperMan", G.LoginUserName);
        // A new item starts with a stock of 0. An edit leaves SpCount alone, or it would wipe the
        // current stock.
        if (append) {
            set("InputDate", Clock::now());
            set("SpCount", 0);
        }
    });
}

// An open dataset is used as it stands. A closed one is opened here first, because SaveRow needs a
// dataset to append to.
bool TfrmEditSp::AddToSave()
{
    if (!dm->dsQrySp.Active()) {
        // Opened empty for an add from outside the goods page.
        dm->dsQrySp.setUpdateTable(QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"));
        // A condition that is never true yields the columns without loading any goods. The design
        // text's own WHERE is cut first, as a statement can hold only one at that level.
        dm->dsQrySp.setCommandText(CutWhere(dm->dsQrySp.designText()) + QStringLiteral(" WHERE 1 = 0"));
        // The values bound for the removed condition have no place in the new text.
        dm->dsQrySp.clearBinds();
        dm->dsQrySp.Open();
    }
    return fillRow(true);
}

bool TfrmEditSp::EditToSave() { return fillRow(false); }

// Renames the code in the database right away, independent of the save button. Cancelled input, an
// empty code, a code in use or a "no" to the question end it with nothing changed.
void TfrmEditSp::btn1Click()
{
    const std::optional<QString> typed = Dialogs::input(QStringLiteral("编码修改"), QStringLiteral("请输入一个新的编码"));
    if (!typed)
        return;
    const QString newCode = typed->trimmed();
    if (newCode.isEmpty())
        return;
    const QString oldCode = edtCode->text().trimmed();
    const QString tip = QStringLiteral("友情提示");
    try {
        // Typing the old code again also ends here, since the item itself already has it.
        if (dm->HaveValue(QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), newCode)) {
            ShowWarning(QStringLiteral("系统已存在该编码，请输入另一个。"));
            return;
        }
        if (!ShowQuestion(QStringLiteral("将对所有与该资料相关的信息更新，如果使用的是网络版，请其它客户端停止软件的操作\n"
                                         "点击“是” 开始执行更新,点击”否“ 取消操作。"),
                          QStringLiteral("系统询问")))
            return;
        // Changes the SpCode columns from old to new. If it throws, the message is shown and the
        // dialog stays open with the old code in the box.
        CodeChange::renameEverywhere(dm->ADOCon, {QStringLiteral("SpCode")}, oldCode, newCode);
    } catch (const db::DbError &e) {
        ShowInfo(QStringLiteral("错误：") + e.message(), tip);
        return;
    }
    edtCode->setText(newCode);
    // The rename is already done, so an error in this refresh is only shown and does not stop the
    // closing.
    try {
        // The dataset still holds the old code; it is read again and the cursor put back on the
        // item under its new code.
        dm->dsQrySp.Requery();
        dm->dsQrySp.Locate(QStringLiteral("SpCode"), newCode);
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
    ShowInfo(QStringLiteral("编码更新成功。将关闭该窗口"), tip);
    // Closed because the dialog was filled from the row as it was before the rename.
    close();
}
