/*
 * Chooses a printer and a template for a report, then previews or prints it. Both ShowReport
 * overloads set the master and detail sets and end in start(), which fills the template list and
 * runs the dialog. The preview and print buttons each call prepareReport, which turns the chosen
 * template and the sets into a document. A document that was previewed or printed stays in
 * LastDocument, and the dialog then closes.
 */
#include "core/forms/TfrmReport.h"
#include "core/forms/MsgBox.h"
#include "core/data/Tdm.h"
#include "core/forms/TfrmPreview.h"
#include "core/report/ReportSets.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "platform/report/Output.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <stdexcept>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
const QString WarningTitle = QStringLiteral("系统警告");
} // namespace

// The list is read anew at each opening. If that fails, refill has already shown the error and the
// old items drop down.
void TPrinterBox::showPopup()
{
    refill();
    QComboBox::showPopup();
}

bool TPrinterBox::refill()
{
    const QString shown = currentText();
    QStringList names;
    try {
        // Runs before clear(), so when the query throws, the box keeps its items and its choice.
        names = report::Printers::current().installed();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("获取打印机失败：") + QString::fromStdString(e.what()));
        return false;
    }
    // Rebuilding the list would otherwise send out index changes that no user made.
    const QSignalBlocker block(this);
    clear();
    addItems(names);
    const int at = findText(shown);
    // If "Office" was shown and only "A" and "B" are installed, the list becomes "Office", "A",
    // "B" with "Office" current.
    if (at >= 0) {
        setCurrentIndex(at);
    } else {
        // The setting's text stays shown even when no printer has that name.
        insertItem(0, shown);
        setCurrentIndex(0);
    }
    return true;
}

TfrmReport::TfrmReport(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("报表输出"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(395, 180);

    Label1 = new QLabel(QStringLiteral("选择打印机 "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 12, 70, 20);
    ComboBox1 = new TPrinterBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setGeometry(80, 8, 307, 24);
    // Shows the saved printer at once, without asking the system for its list; refill later keeps
    // this text.
    ComboBox1->addItem(G.Printer);
    // activated comes only from a choice by the user, so filling the box in code never writes the
    // settings.
    connect(ComboBox1, &QComboBox::activated, this, &TfrmReport::printerChosen);

    ltvReport = new QTreeWidget(this);
    ltvReport->setObjectName(QStringLiteral("ltvReport"));
    ltvReport->setHeaderLabels({QStringLiteral("报表名称")});
    ltvReport->header()->resizeSection(0, 217);
    ltvReport->setRootIsDecorated(false);
    ltvReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    ltvReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ltvReport->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"));
    ltvReport->setGeometry(8, 40, 270, 132);

    btnYes = new QPushButton(QStringLiteral("打印预览"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setGeometry(292, 44, 95, 30);
    btnPrint = new QPushButton(QStringLiteral("直接打印"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setGeometry(292, 84, 95, 30);
    btnExit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setGeometry(292, 136, 95, 30);
    connect(btnYes, &QPushButton::clicked, this, &TfrmReport::btnYesClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmReport::btnPrintClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
    if (dm)
        ADODataSet2.setConnection(&dm->ADOCon);
}

// The trim is worth doing only when this form is the last owner. If someone else still shares
// LastDocument, its pages stay in use and nothing would be freed here. malloc_trim exists only in
// glibc, hence the guards.
TfrmReport::~TfrmReport()
{
    // A long report's pages are many small blocks: once they are freed, the memory goes back
    // to the system rather than staying with the program after the dialog closed.
    if (LastDocument && LastDocument.use_count() == 1) {
        LastDocument.reset();   // before the trim: the members go only after this body
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
}

// The common end of both ShowReport overloads. Returns false if the first template's file is
// missing, before the dialog is shown; otherwise true once the dialog has closed, whether or not
// something was printed.
bool TfrmReport::start(TBillType kind)
{
    m_kind = kind;
    m_entries = report::templateNames(kind);
    ltvReport->clear();
    if (kind == btSXCH)
        MyBillType = btSXCH;
    const QStringList shown = m_entries.isEmpty() ? QStringList{QString()} : m_entries;
    for (const QString &entry : kind == btSXCH ? shown : QStringList{QStringLiteral("报表模版")})
        new QTreeWidgetItem(ltvReport, {entry});
    ltvReport->setCurrentItem(ltvReport->topLevelItem(0));
    FstrReportFileName = m_entries.isEmpty() ? QString() : report::templatePath(m_entries.first());
    if (FstrReportFileName.isEmpty() || !QFileInfo::exists(FstrReportFileName)) {
        ShowError(QStringLiteral("报表文件不存在，请联系软件开发商。"));
        return false;
    }
    exec();
    return true;
}

bool TfrmReport::ShowReport(TBillType BillType, const QString &sBillCode)
{
    // The set may still be open from an earlier report, so it is closed before it gets a new
    // statement.
    ADODataSet2.Close();
    m_master = dm ? report::kindDataSet(*dm, BillType) : nullptr;
    // A kind without a lines statement uses the master set for its detail as well.
    m_detail = m_master;
    const QString lines = report::linesStatement(BillType);
    if (!lines.isEmpty()) {
        ADODataSet2.setCommandText(lines);
        ADODataSet2.clearBinds();
        ADODataSet2.bind(QStringLiteral(":sCode"), sBillCode.trimmed());
        try {
            ADODataSet2.Open();
        } catch (const db::DbError &e) {
            // Returns before start(), so a failed query never brings up the dialog.
            ShowError(QStringLiteral("打印出错,读取系统表失败，错误信息：") + QString::fromStdString(e.what()));
            return false;
        }
        m_detail = &ADODataSet2;
    }
    return start(BillType);
}

// Takes sets that the caller has prepared. Only the pointers are kept, so both sets must live at
// least until this call returns; a null one is replaced by ADODataSet2 in prepareReport.
bool TfrmReport::ShowReport(TBillType BillType, db::DataSet *ado1, db::DataSet *ado2)
{
    m_master = ado1;
    m_detail = ado2;
    return start(BillType);
}

void TfrmReport::printerChosen(int index)
{
    const QString name = ComboBox1->itemText(index).trimmed();
    if (name.isEmpty())
        return;
    // Changes the running program's setting and the settings file together, so the choice holds
    // now and at the next start.
    G.Printer = name;
    IniFile ini(G.settingsPath());
    ini.writeString(QStringLiteral("SysSet"), QStringLiteral("Printer"), name);
    ini.save();
}

// Builds the document for the chosen template. Each failure is shown to the user here, so on an
// empty result the callers just return and leave the dialog open for another try.
std::optional<report::Document> TfrmReport::prepareReport()
{
    QString entry;
    if (QTreeWidgetItem *item = ltvReport->currentItem())
        entry = item->text(0).trimmed();
    if (MyBillType == btSXCH) {
        if (entry.isEmpty()) {
            ShowWarning(QStringLiteral("请选择报表模版。"), WarningTitle);
            return std::nullopt;
        }
        // Only this kind lists real template names; for the others the row is a caption and the
        // path set in start() stands.
        FstrReportFileName = report::templatePath(entry);
    }
    // Checked again because the path may have just changed, or the file may have gone since
    // start() looked.
    if (!QFileInfo::exists(FstrReportFileName)) {
        ShowError(QStringLiteral("报表文件不存在，请与软件开发商联系。"));
        return std::nullopt;
    }

    // The document reads the sets as its pages are asked for: it keeps its sources.
    auto master = std::make_shared<const report::DataSetSource>(*(m_master ? m_master : &ADODataSet2), true);
    auto detail = std::make_shared<const report::DataSetSource>(*(m_detail ? m_detail : &ADODataSet2));
    report::Inputs in;
    in.master = master.get();
    in.detail = detail.get();
    // The two pointers above do not own the sources; these shared ones keep them alive after this
    // method returns.
    in.held = {master, detail};
    report::fillInputs(in, FBeginDate, FEndDate);
    in.columns = Columns;
    in.captions = Captions;

    report::Template tpl;
    QString why;
    // check() runs only on a template that loaded, and why holds the reason from the step that
    // failed. Either failure leads to the built-in layout instead of ending the report.
    if (!tpl.load(FstrReportFileName, &why) || !report::check(tpl, in, &why)) {
        ShowWarning(QStringLiteral("报表模版文件已损坏，将使用默认格式打印：") + FstrReportFileName + QStringLiteral("，")
                        + why,
                    WarningTitle);
        QStringList subtitles{QStringLiteral("[CompanyName]")};
        // One valid date is enough for the period line; with none the subtitle is the company name
        // alone.
        if (FBeginDate.isValid() || FEndDate.isValid())
            subtitles << QStringLiteral("[bBeginDate|yyyy-MM-dd] 至 [bEndDate|yyyy-MM-dd]");
        tpl = report::defaultTemplate(QFileInfo(FstrReportFileName).completeBaseName(), subtitles);
    }
    auto doc = report::layoutAsNeeded(tpl, in, &why);
    if (!doc) {
        ShowError(QStringLiteral("打印失败，调用打印进程出错，错误信息：") + why + QStringLiteral("; 请与软件开发商联系。"));
        return std::nullopt;
    }
    return doc;
}

void TfrmReport::btnYesClick()
{
    auto doc = prepareReport();
    if (!doc)
        return;
    // The preview shares this document rather than copying it, and the form still holds it after
    // the preview closes.
    LastDocument = std::make_shared<const report::Document>(std::move(*doc));
    // The title is read after prepareReport, which may have switched FstrReportFileName to the
    // chosen row.
    TfrmPreview preview(LastDocument, QFileInfo(FstrReportFileName).completeBaseName(), this);
    preview.exec();
    accept();
}

void TfrmReport::btnPrintClick()
{
    const QString name = ComboBox1->currentText().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请选择打印机。"), WarningTitle);
        ComboBox1->showPopup();
        return;
    }
    // On failure refill has already told the user why.
    if (!ComboBox1->refill())
        return;
    bool known = false;
    try {
        // refill keeps a saved name in the box even when no such printer is installed, so being
        // listed proves nothing and the system is asked again. An error here counts as not
        // installed.
        known = report::Printers::current().installed().contains(ComboBox1->currentText());
    } catch (const std::exception &) {
        known = false;
    }
    auto doc = prepareReport();
    if (!doc)
        return;
    QPrinter printer;
    report::setPaper(&printer, *doc);
    // An installed printer is used without further questions; for an unknown one the user picks in
    // the print dialog, and the name passed to print() below stays empty.
    if (!known && !Dialogs::print(&printer))
        return;                           // a cancelled print dialog prints nothing
    QString why;
    if (!report::Printers::current().print(*doc, known ? ComboBox1->currentText() : QString(), &printer, &why)) {
        ShowError(QStringLiteral("打印失败，调用打印进程出错，错误信息：") + why + QStringLiteral("; 请与软件开发商联系。"));
        return;
    }
    // Reached only after printing succeeded; after an error the dialog stays open and LastDocument
    // is unchanged.
    LastDocument = std::make_shared<const report::Document>(std::move(*doc));
    accept();
}
