/*
 * Loads an Excel sheet into a preview, lets the user map its columns to record fields, and passes
 * that mapping to the import. Opening a workbook and switching sheets both end in loadSheet, which
 * replaces the preview rows in ADOQuery1 and the names in m_header together, so the grid and the
 * column lists describe one sheet. The column and category combos fill when they drop down, from
 * m_header and from the database. btnYesClick then checks the combos in field order, builds an
 * ImportChoice and runs runImport on the open reader.
 */
#include "basicdata/TfrmExcelImport.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/WaitCursor.h"
#include "core/system/Clock.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/xlsx/Workbook.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

void TPickCombo::showPopup()
{
    // Emitted before the base call, so directly connected handlers have refilled the list by the
    // time the popup is laid out.
    emit dropDown();
    QComboBox::showPopup();
}

void TPickCombo::keyPressEvent(QKeyEvent *event)
{
    // Accepting without calling the base class stops the key here: it neither changes the
    // selection nor travels up to the dialog, so Escape or Enter does nothing while a combo has
    // focus.
    event->accept();
}

namespace {
// One hook shared by all dialogs, built on first use, so it does not depend on the initialization
// order of other statics.
std::function<void(const QString &)> &openFileHook()
{
    static std::function<void(const QString &)> hook = [](const QString &path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return hook;
}
const QString WarnTitle = QStringLiteral("系统警告");
} // namespace

void TfrmExcelImport::setOpenFileHook(std::function<void(const QString &)> hook)
{
    // An empty function restores the desktop handler, so the stored hook can be called without a
    // test.
    openFileHook() = hook ? std::move(hook) : [](const QString &path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
}

// The description is kept by reference and must outlive the dialog. Combos are created in field
// order, so m_combos[i] belongs to member.fields[i]; btnYesClick relies on that.
TfrmExcelImport::TfrmExcelImport(const ImportMember &member, QWidget *parent) : TfrmBase(parent), m_member(member)
{
    setObjectName(QString::fromLatin1(member.objectName));
    setWindowTitle(QString::fromUtf8(member.caption));
    resize(820, 560);

    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *lbGrid = new QLabel(QStringLiteral("EXCEL数据表格"), this);
    bar->addWidget(lbGrid);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("工作表"), this));
    cbbSheet = new TPickCombo(this);
    cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
    cbbSheet->setMinimumWidth(160);
    bar->addWidget(cbbSheet);
    top->addLayout(bar);

    DBGrid = new DBGridEh(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setTitleSort(false);
    top->addWidget(DBGrid, 1);

    gbFields = new QGroupBox(QStringLiteral("请选择与系统商品表对应的字段"), this);
    gbFields->setObjectName(QStringLiteral("gbFields"));
    auto *grid = new QGridLayout(gbFields);
    const int perLine = 4;
    for (int i = 0; i < int(member.fields.size()); ++i) {
        const ImportField &f = member.fields[i];
        auto *label = new QLabel(QString::fromUtf8(f.label), gbFields);
        if (f.missing)
            label->setStyleSheet(QStringLiteral("color: red;"));
        auto *box = new TPickCombo(gbFields);
        box->setObjectName(QString::fromLatin1(f.combo));
        box->setMinimumWidth(110);
        label->setBuddy(box);
        // Each field takes two grid columns, label then box. With four per line, field 5 lands in
        // row 1, columns 2 and 3.
        grid->addWidget(label, i / perLine, (i % perLine) * 2);
        grid->addWidget(box, i / perLine, (i % perLine) * 2 + 1);
        m_combos.push_back(box);
        switch (f.kind) {
        case ImportField::Column:
            connect(box, &TPickCombo::dropDown, this, [this, box] { fillColumns(box); });
            break;
        case ImportField::Category:
            connect(box, &TPickCombo::dropDown, this, [this, box] { fillCategories(box); });
            break;
        case ImportField::Fixed:
            box->addItems(f.items);
            box->setCurrentIndex(0);
            break;
        }
    }
    top->addWidget(gbFields);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnExcel = button("btnExcel", QStringLiteral("打开要导入的EXCEL文件"));
    btnMoudle = button("btnMoudle", QStringLiteral("打开导入模板"));
    buttons->addStretch(1);
    btnYes = button("btnYes", QStringLiteral("开始导入"));
    btnHelp = button("btnHelp", QStringLiteral("导入帮助"));
    btnClose = button("btnClose", QStringLiteral("退出"));
    top->addLayout(buttons);

    connect(btnExcel, &QPushButton::clicked, this, &TfrmExcelImport::btnExcelClick);
    connect(btnMoudle, &QPushButton::clicked, this, &TfrmExcelImport::btnMoudleClick);
    connect(btnYes, &QPushButton::clicked, this, &TfrmExcelImport::btnYesClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmExcelImport::btnHelpClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbbSheet, &QComboBox::currentIndexChanged, this, [this] { cbbSheetChange(); });
}

TfrmExcelImport::~TfrmExcelImport()
{
    // ADOQuery1 is a member and is destroyed before the child widgets, so the grid must let go of
    // it first.
    DBGrid->setDataSet(nullptr);
}

TPickCombo *TfrmExcelImport::combo(const QString &name) const
{
    return findChild<TPickCombo *>(name);
}

void TfrmExcelImport::fillColumns(TPickCombo *box)
{
    if (!m_reader)
        return;
    const QString chosen = box->currentText();
    box->clear();
    // The empty first item leaves a field unmapped.
    box->addItem(QString());
    box->addItems(m_header);
    // Refilling keeps the earlier choice when the current sheet has that column; otherwise
    // findText gives -1 and max moves it to the empty item, which means unmapped.
    box->setCurrentIndex(std::max(0, box->findText(chosen)));
}

// Items read like "12)Name"; btnYesClick takes the id back from the part before the bracket, so
// both places must agree on the format.
void TfrmExcelImport::fillCategories(TPickCombo *box)
{
    if (!dm)
        return;
    const QString chosen = box->currentText();
    box->clear();
    try {
        db::Query q(dm->ADOCon, QStringLiteral("SELECT MainID, ClassName FROM %1 ORDER BY MainID")
                                    .arg(QString::fromLatin1(m_member.classTable)));
        q.exec();
        while (q.next())
            box->addItem(QStringLiteral("%1)%2").arg(q.value(0).toInt()).arg(q.value(1).toString()));
    } catch (const db::DbError &e) {
        ShowError(e.message());
    }
    // There is no empty item here: a category that is gone gives -1, which leaves the combo
    // without a selection.
    box->setCurrentIndex(box->findText(chosen));
}

void TfrmExcelImport::btnExcelClick()
{
    const QString file = Dialogs::openFileName(QStringLiteral("打开要导入的EXCEL文件"), QString(),
                                               QStringLiteral("EXCEL文件 (*.xls *.xlsx)")).trimmed();
    if (file.isEmpty())
        return;
    std::unique_ptr<workbook::Reader> reader;
    QStringList sheets;
    try {
        WaitCursor wait;
        reader = workbook::open(file);
        sheets = reader->sheetNames();
    } catch (const workbook::Error &e) {
        // The workbook open before stays as it was.
        ShowError(QStringLiteral("错误，") + e.message());
        return;
    }
    strExcel = file;
    m_reader = std::move(reader);
    // Clearing and refilling would fire currentIndexChanged and load sheets on the way. Signals
    // stay blocked, and the sheet is loaded once by the explicit call below.
    const QSignalBlocker block(cbbSheet);
    cbbSheet->clear();
    cbbSheet->addItems(sheets);
    if (!sheets.isEmpty())
        cbbSheet->setCurrentIndex(0);
    loadSheet();
}

void TfrmExcelImport::cbbSheetChange()
{
    loadSheet();
}

namespace {
QString tooLarge(const QString &sheet, int limit)
{
    return QStringLiteral("工作表“%1”超过%2行，超出了一次导入可以容纳的行数。").arg(sheet).arg(limit);
}
} // namespace

int TfrmExcelImport::previewLimit(int columns)
{
    // The rows a sheet may have (its header aside), fewer for a wide sheet: the preview holds
    // every cell in memory.
    constexpr int SheetRows = 1048575;
    constexpr int PreviewCells = 1 << 24;
    // 1 << 24 is 16,777,216 cells: 100 columns allow 167,772 rows, while up to 16 columns the
    // sheet's own row limit applies. The inner max avoids dividing by zero for a sheet without
    // columns.
    return std::min(SheetRows, PreviewCells / std::max(columns, 1));
}

void TfrmExcelImport::loadSheet()
{
    // The grid is detached while the dataset is closed and rebuilt, and is attached again only
    // after a complete load.
    DBGrid->setDataSet(nullptr);
    ADOQuery1.Close();
    m_header.clear();
    const QString sheet = cbbSheet->currentText().trimmed();
    if (!m_reader || sheet.isEmpty())
        return;
    try {
        WaitCursor wait;
        // A sheet beyond the limit is refused before any of it is held.
        const workbook::Extent extent = m_reader->extent(sheet);
        const int limit = previewLimit(extent.columns);
        // lastRow counts the header row, so one is taken off before comparing with the limit on
        // data rows.
        if (extent.lastRow - 1 > limit)
            throw workbook::Error(tooLarge(sheet, limit));
        // Stays false when no header arrives; the dataset was then never created and must not be
        // positioned.
        bool created = false;
        m_reader->readRows(
            sheet,
            [&](const QStringList &header) {
                m_header = header;
                ADOQuery1.CreateDataSet(header);
                created = true;
            },
            [&](int, const workbook::Row &row) {
                // Counted again as rows arrive, so the limit does not rest on the reported extent
                // alone.
                if (ADOQuery1.RecordCount() >= limit)
                    throw workbook::Error(tooLarge(sheet, limit));
                QVariantList values;
                values.reserve(int(row.size()));
                // Numbers and dates keep their typed value, other cells become text, and empty
                // cells become null rather than an empty string.
                for (const auto &cell : row)
                    values << (cell.type == workbook::Cell::Number || cell.type == workbook::Cell::DateTime
                                   ? cell.value
                                   : cell.isEmpty() ? QVariant() : QVariant(cell.text()));
                ADOQuery1.AppendRecord(values);
                return true;
            });
        if (created)
            ADOQuery1.First();
    } catch (const workbook::Error &e) {
        // Rows and header read before the failure are dropped together, so no partial sheet is
        // shown or offered for mapping.
        ADOQuery1.Close();
        m_header.clear();
        ShowError(QStringLiteral("错误，") + e.message());
        return;
    }
    DBGrid->setDataSet(&ADOQuery1);
    AutoFitGridColumns(DBGrid, FitSampleRows);
}

void TfrmExcelImport::btnMoudleClick()
{
    // The two parts are joined as they stand, so the separator must already be in one of them.
    openFileHook()(G.AppDir + QString::fromUtf8(m_member.templateFile));
}

void TfrmExcelImport::btnHelpClick()
{
    ShowTip(m_member.help, QStringLiteral("友情提示"));
}

void TfrmExcelImport::btnYesClick()
{
    // The checks in the order of the fields; each drops its combo's list down.
    ImportChoice choice;
    choice.sheet = cbbSheet->currentText().trimmed();
    // Both lists have one slot per field, in field order; -1 marks a column field left unmapped.
    choice.columns.assign(m_member.fields.size(), -1);
    choice.fixed.assign(m_member.fields.size(), QString());
    for (int i = 0; i < int(m_member.fields.size()); ++i) {
        const ImportField &f = m_member.fields[i];
        TPickCombo *box = m_combos[i];
        const QString text = box->currentText().trimmed();
        // Only fields with a missing text are required. The first empty one ends the attempt with
        // its list open, before anything is imported.
        if (f.missing && text.isEmpty()) {
            ShowWarning(QString::fromUtf8(f.missing), WarnTitle);
            box->showPopup();
            return;
        }
        if (f.kind == ImportField::Column && !text.isEmpty())
            choice.columns[i] = m_header.indexOf(text);
        else if (f.kind == ImportField::Fixed)
            choice.fixed[i] = text;
        else if (f.kind == ImportField::Category) {
            bool ok = false;
            // "12)Name" gives 12. Without a bracket, section returns the whole text, so a bare
            // "12" would parse too; the contains test rejects it. An empty category fails the
            // number test.
            choice.classId = text.section(u')', 0, 0).toInt(&ok);
            if (!ok || !text.contains(u')')) {
                ShowError(QStringLiteral("类别“%1”无效。").arg(text));
                return;
            }
        }
    }
    if (!m_reader || !dm)
        return;
    choice.operatorName = G.LoginUserName;
    choice.now = Clock::now();
    ImportOutcome result;
    {
        // The inner block ends the wait cursor before a message box appears.
        WaitCursor wait;
        result = runImport(dm->ADOCon, m_member, *m_reader, choice);
    }
    if (result.kind == ImportOutcome::Ok) {
        ShowTip(QString::fromUtf8(m_member.success), QStringLiteral("友情提示"));
        // The dialog closes only on success; after any other outcome it stays open with the
        // choices intact, so the user can correct them and retry.
        accept();
        return;
    }
    if (result.errorBox)
        ShowError(result.message);
    else
        ShowWarning(result.message, WarnTitle);
}
