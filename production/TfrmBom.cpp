/*
 * Shows the bills of materials in a list with their lines, and offers keyword search, adding,
 * editing, deleting and printing. Adding and editing open a separate editor form, while deleting
 * goes straight through BomPosting. The list of kept rows is shared with the editor by pointer,
 * used to relist after a delete, and emptied by a new search. Add, edit and delete check the
 * user's right first and refresh the lines at the end.
 */
#include "production/TfrmBom.h"
#include "core/report/BillKinds.h"

#include "core/forms/PageToolBar.h"
#include "core/data/Dialect.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/report/PrintSeam.h"
#include "core/system/Globals.h"
#include "production/ProductPosting.h"
#include "production/ProductionBills.h"
#include "production/TfrmEditBom.h"
#include "production/TfrmSelectBOM.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString NoBom = QStringLiteral("当前没有BOM配料单。");
}

TfrmBom::TfrmBom(QWidget *parent) : TfrmBaseBaseInfoNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmBom"));
    setWindowTitle(QStringLiteral("产品BOM配料管理"));
    MasterPage p;
    p.menuName = QStringLiteral("mmBOM");
    p.dataSet = dm ? &dm->dsQryBOM : nullptr;
    p.table = QStringLiteral("BOM");
    p.keyField = QStringLiteral("BillCode");
    // The titles are Chinese literals and need fromUtf8; the field names are plain ASCII, so
    // Latin-1 is enough.
    auto col = [](const char *f, const char *t, const QString &mask = {}) {
        return gridColumn(QString::fromLatin1(f), QString::fromUtf8(t), 100, mask);
    };
    p.columns = {col("BillCode", "单据编号"), col("dDate", "制单日期"),     col("Man", "配料人"),
                 col("BomNote", "搞要说明"),  col("InputDate", "录入时间"), col("LastDate", "最后修改时间"),
                 col("SpCode", "产品编码"),   col("SpName", "产品名称"),    col("SpKg", "规格型号"),
                 col("SpColor", "颜色"),      col("SpDW", "单位"),          col("SpQty", "数量", G.CountSet),
                 col("SpNote", "产品说明"),   col("OperMan", "操作员")};
    p.orderBy = QStringLiteral(" ORDER BY dDate ASC");
    p.pleaseWait = true;
    p.noRowMessage = NoBom;
    p.deleteQuestion = QStringLiteral("是否真的要删除当前选中的BOM配料单。");
    // The lines query and its columns both come from the BOM selection form, so a change there
    // also shows here.
    p.linesSelect = TfrmSelectBOM::linesSelect();
    p.lineColumns = TfrmSelectBOM::lineColumns();
    setPage(p);

    hideToolButtons({btnView, btnExcel});
    showToolButton(btnRefresh, true);
    showToolButton(btnPrint, true);
    btnPrint->setEnabled(true);
    // The menu entries are found by the start of their text, so rewording one in the base form
    // would stop it matching here. The trailing else belongs to the inner if, not to the loop.
    for (QAction *a : PopupMenu->actions())
        if (a->text().startsWith(QStringLiteral("查看记录")) || a->text().startsWith(QStringLiteral("导出EXCEL文件")))
            a->setVisible(false);
        else if (a->text().startsWith(QStringLiteral("打印报表")))
            a->setVisible(true);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(new QLabel(QStringLiteral("查询关键字"), this));
    edtKey = new QLineEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    btnSearch = new QPushButton(QStringLiteral("查询"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    bar->addWidget(edtKey, 1);
    bar->addWidget(btnSearch);
    // Index 0 puts the search bar above what the base form has already laid out.
    bodyLayout()->insertLayout(0, bar);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(edtKey, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
}

void TfrmBom::btnSearchClick()
{
    const QString k = edtKey->text().trimmed();
    // An empty key leaves the present list and its filter as they are.
    if (k.isEmpty() || !dm)
        return;
    QStringList likes;
    // Binds of the previous search must go first, as the names start again at :k0. Each of the
    // nine columns gets its own name, :k0 to :k8, all bound to the same pattern, and one match is
    // enough because the tests are joined by OR.
    whereBinds().clear();
    int i = 0;
    for (const char *c : {"BillCode", "Man", "SpCode", "SpName", "SpKg", "SpDW", "SpColor", "SpNote", "BomNote"}) {
        const QString name = QStringLiteral(":k%1").arg(i++);
        likes << Dialect::likeCI(dm->ADOCon, QString::fromLatin1(c), name);
        whereBinds().emplace_back(name, Dialect::containsPattern(k));
    }
    // Emptied before the refresh, so rows kept under the old filter are not carried into the new
    // result.
    m_kept.clear();
    RefreshRecord(QStringLiteral(" WHERE (") + likes.join(QStringLiteral(" OR ")) + QStringLiteral(")"));
}

void TfrmBom::AddRecord()
{
    if (!dm || !dm->CanUse(page().menuName, btnAdd->objectName()))
        return;
    try {
        auto editor = std::make_unique<TfrmEditBom>(this);
        // Set before the editor runs. The editor is destroyed at the end of the try block, so the
        // pointer to this window's member cannot outlive it.
        editor->keptListed = &m_kept;
        editor->AddRecord();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    refreshLines();
}

void TfrmBom::EditRecord()
{
    if (!dm || !dm->CanUse(page().menuName, btnMod->objectName()))
        return;
    if (!hasCurrentRow())
        return void(ShowWarning(NoBom, QStringLiteral("系统警告")));
    // A row whose key is blank after trimming is passed over without a message.
    const QString code = currentKey().toString().trimmed();
    if (code.isEmpty())
        return;
    try {
        auto editor = std::make_unique<TfrmEditBom>(this);
        editor->keptListed = &m_kept;
        editor->EditRecord(code);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    refreshLines();
}

void TfrmBom::DelRecord()
{
    if (!dm || !dm->CanUse(page().menuName, btnDel->objectName()))
        return;
    if (!hasCurrentRow())
        return void(ShowWarning(NoBom, QStringLiteral("系统警告")));
    if (!ShowQuestion(page().deleteQuestion, QStringLiteral("系统询问")))
        return;
    try {
        // The temporary definition and posting both live until this statement ends, so they remain
        // valid throughout remove.
        BomPosting(bomBill(), dm->ADOCon).remove(currentKey().toString());
    } catch (const BillRefused &e) {
        // A refusal by the bill rules is shown as a warning, a database failure as an error. Both
        // continue below, so the list is read again even when nothing was deleted.
        ShowWarning(e.message(), QStringLiteral("系统警告"));
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.message(), QStringLiteral("错误提示"));
    }
    try {
        TfrmEditBom::relist(*page().dataSet, m_kept);
    } catch (const db::DbError &) {
    }
    refreshLines();
}

void TfrmBom::PrintRecord()
{
    if (!hasCurrentRow())
        return void(ShowWarning(QStringLiteral("没有数据可打印。"), QStringLiteral("系统警告")));
    const QString code = currentKey().toString().trimmed();
    // Only the bill's code is passed on, so the report does not depend on the columns shown here.
    if (!code.isEmpty())
        report::printBill(btBOM, code);
}
