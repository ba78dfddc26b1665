/*
 * Puts a search strip and a category tree beside the grid of a list page. Both narrow the list the
 * same way: they clear whereBinds(), build a WHERE text with bound values and hand it to
 * RefreshRecord, so a search and a category choice replace one another instead of adding up. The
 * tree's editing actions and the pinyin button are wired in pageSet, once the page description is
 * known; the tree is filled at the first show, before the base class does its first listing. Tree
 * reloads block the tree's signals, and the calling code decides whether the list follows.
 */
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"
#include "core/data/Schema.h"
#include "core/text/Common.h"
#include "core/data/Dialect.h"
#include "core/forms/MsgBox.h"
#include "core/data/Tdm.h"
#include "core/forms/ClassTree.h"
#include "core/text/Pinyin.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTreeWidgetItemIterator>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

// The signal goes out first because its slot runs at once and refills the items; the base call
// then opens the popup on the new list.
void TFieldComboBox::showPopup()
{
    emit aboutToDropDown();
    QComboBox::showPopup();
}

// Accepting the event without passing it on ends it here, so neither the box nor a parent widget
// acts on the character. Space counts as printable too.
void TFieldComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!event->text().isEmpty() && event->text().at(0).isPrint())
        return event->accept();
    QComboBox::keyPressEvent(event);
}

TfrmBaseBaseInfoLeftManager::TfrmBaseBaseInfoLeftManager(QWidget *parent) : TfrmBaseBaseInfoManager(parent)
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(32);
    auto *strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(4, 2, 4, 2);
    lbField = new QLabel(QStringLiteral("查询字段 "), Panel2);
    cbbField = new TFieldComboBox(Panel2);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    cbbField->setMinimumWidth(120);
    auto *lbKey = new QLabel(QStringLiteral("查询内容"), Panel2);
    edtKey = new QLineEdit(Panel2);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setMinimumWidth(160);
    lbKey->setBuddy(edtKey);
    cbxLike = new QCheckBox(QStringLiteral("精确查询"), Panel2);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(QStringLiteral("查找(&S)"), Panel2);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    for (QWidget *w : std::initializer_list<QWidget *>{lbField, cbbField, lbKey, edtKey, cbxLike, btnSearch})
        strip->addWidget(w);
    // This stretch has to stay the last item: pageSet inserts the pinyin button at count() - 1.
    // With six widgets and the stretch that is index 6, just right of btnSearch.
    strip->addStretch(1);

    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    actRefreshClass = PopupMenu1->addAction(QStringLiteral("刷新类别"));
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(tvClass->viewport()->mapToGlobal(p)); });

    // The grid moves from the body into the right side of the splitter.
    bodyLayout()->removeWidget(DBGrid);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(Panel2);
    rightLayout->addWidget(DBGrid, 1);
    BaseLeft = new QSplitter(Qt::Horizontal, this);
    BaseLeft->setObjectName(QStringLiteral("BaseLeft"));
    BaseLeft->addWidget(tvClass);
    BaseLeft->addWidget(right);
    BaseLeft->setStretchFactor(1, 1);
    BaseLeft->setSizes({209, 800});
    bodyLayout()->addWidget(BaseLeft, 1);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmBaseBaseInfoLeftManager::btnSearchClick);
    // Clearing also drops the current choice. Qt makes the first item added to an empty box
    // current, so after each drop-down the box stands on the first field until another is picked.
    connect(cbbField, &TFieldComboBox::aboutToDropDown, this, [this] {
        cbbField->clear();
        FillComboBoxField();
    });
    cbbField->installEventFilter(this);
    tvClass->viewport()->installEventFilter(this);
}

void TfrmBaseBaseInfoLeftManager::FillComboBoxField()
{
    for (const auto &f : m_fields)
        addField(f.FEnName, f.FChName);
}

// The caption is what the box shows and what SearchRecord inspects for date fields; the column
// name travels as item data, which btnSearchClick reads back.
void TfrmBaseBaseInfoLeftManager::addField(const QString &enName, const QString &chName)
{
    cbbField->addItem(chName, enName);
}

bool TfrmBaseBaseInfoLeftManager::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && QApplication::focusWidget() == edtKey) {
        btnSearchClick();
        return true;
    }
    return TfrmBaseBaseInfoManager::FormKeyPress(event);
}

bool TfrmBaseBaseInfoLeftManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbbField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            edtKey->setFocus();
            return true;
        }
    }
    // Every object's events pass here (from before the tree is made): the tree is asked last.
    if (event->type() == QEvent::MouseButtonPress && tvClass && watched->parent() == tvClass
        && watched == tvClass->viewport()) {
        // Noted at the press, before the tree handles it: when itemClicked comes, the pressed node
        // is current either way, and a repeated click could not be told from one that just chose
        // the node. A press on empty space stores false.
        QTreeWidgetItem *at = tvClass->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        m_pressedOnCurrent = at && at == tvClass->currentItem();
    }
    return TfrmBaseBaseInfoManager::eventFilter(watched, event);
}

void TfrmBaseBaseInfoLeftManager::btnSearchClick()
{
    // The box gets its items when it drops down, so before the first time no field is current.
    // Opening it here fills it; the search itself waits for another press.
    if (cbbField->currentIndex() < 0) {
        ShowInfo(QStringLiteral("请选择查询字段。"), QStringLiteral("友情提示"));
        cbbField->showPopup();
        return;
    }
    SearchRecord(cbbField->currentData().toString().trimmed(), edtKey->text().trimmed(), cbxLike->isChecked());
}

// An empty value leaves the condition empty, so no search narrows the list. Otherwise dates are
// told by caption, then numbers by schema, and the rest is compared as text. A refused column name
// or date returns before RefreshRecord, so the rows on screen stay.
void TfrmBaseBaseInfoLeftManager::SearchRecord(const QString &AFieldName, const QString &AFieldValue, bool AExact)
{
    whereBinds().clear();
    QString where;
    // The column is spliced into SQL, so it must be one the page offers and a plain name.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    if (!AFieldValue.isEmpty()) {
        if (!plainName.match(AFieldName).hasMatch())
            return;
        // The caption decides here, not the column type: a field titled with 日期 is searched as a
        // whole day, and AExact plays no part.
        if (cbbField->currentText().contains(QStringLiteral("日期"))) {
            if (!IsValidDate(AFieldValue)) {
                ShowWarning(QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"), QStringLiteral("系统警告"));
                return;
            }
            // M and d take one or two digits, so 2011-1-5 reads the same as 2011-01-05. The range
            // is half-open: 2011-01-01 covers that midnight up to, but not including, 2011-01-02
            // 00:00, so rows stored with a time of day are found too.
            const QDate day = QDate::fromString(AFieldValue.trimmed(), QStringLiteral("yyyy-M-d"));
            where = QStringLiteral(" WHERE %1 >= :dayFirst AND %1 < :dayAfter").arg(AFieldName);
            whereBinds().emplace_back(QStringLiteral(":dayFirst"), QDateTime(day, QTime(0, 0)));
            whereBinds().emplace_back(QStringLiteral(":dayAfter"), QDateTime(day.addDays(1), QTime(0, 0)));
        } else if (isNumberColumn(AFieldName)) {
            // Numbers: equal to the typed number, or their text containing the typed text.
            if (AExact) {
                bool ok = false;
                // Text that is no number, such as abc, gives WHERE 1 = 0 and so an empty list. The
                // :key value is added all the same; reopen binds only names that occur in the
                // final SQL and passes it over.
                const double number = AFieldValue.toDouble(&ok);
                where = ok ? QStringLiteral(" WHERE %1 = :key").arg(AFieldName) : QStringLiteral(" WHERE 1 = 0");
                whereBinds().emplace_back(QStringLiteral(":key"), number);
            } else {
                where = QStringLiteral(" WHERE ")
                      + Dialect::likeCI(dm->ADOCon, QStringLiteral("CAST(%1 AS TEXT)").arg(AFieldName), QStringLiteral(":key"));
                whereBinds().emplace_back(QStringLiteral(":key"), Dialect::containsPattern(AFieldValue));
            }
        } else if (AExact) {
            where = QStringLiteral(" WHERE %1 = :key").arg(AFieldName);
            whereBinds().emplace_back(QStringLiteral(":key"), AFieldValue);
        } else {
            where = QStringLiteral(" WHERE ") + Dialect::likeCI(dm->ADOCon, AFieldName, QStringLiteral(":key"));
            whereBinds().emplace_back(QStringLiteral(":key"), Dialect::containsPattern(AFieldValue));
        }
    }
    RefreshRecord(where);
}

// Runs at the end of setPage, when page() is already the new description. The N17 and BitBtn1
// checks keep a second call from adding the actions, the button and their connections twice.
void TfrmBaseBaseInfoLeftManager::pageSet()
{
    if (!page().classTable.isEmpty() && !N17) {
        tvClass->setToolTip(QStringLiteral("右键可进行类别的操作：新增、修改等"));
        actRefreshClass->setObjectName(QStringLiteral("N16"));
        N17 = PopupMenu1->addAction(QStringLiteral("新增同级类别"));
        N17->setObjectName(QStringLiteral("N17"));
        N18 = PopupMenu1->addAction(QStringLiteral("新增下级类别"));
        N18->setObjectName(QStringLiteral("N18"));
        N19 = PopupMenu1->addAction(QStringLiteral("修改当前类别"));
        N19->setObjectName(QStringLiteral("N19"));
        // A reloaded tree shows its root chosen, and the list follows it.
        connect(actRefreshClass, &QAction::triggered, this, [this] {
            LoadTree();
            tvClassChange();
        });
        // The three editing actions differ only in the function passed as op. LoadTree sends no
        // signals, so the list is brought to the newly selected root explicitly.
        auto change = [this](void (*op)(const QString &, QTreeWidget *)) {
            op(page().classTable, tvClass);
            LoadTree();
            tvClassChange();
        };
        connect(N17, &QAction::triggered, this, [change] { change(&AddSameClass); });
        connect(N18, &QAction::triggered, this, [change] { change(&AddSubClassItem); });
        connect(N19, &QAction::triggered, this, [change] { change(&EditClassItem); });
        connect(tvClass, &QTreeWidget::currentItemChanged, this, [this] { tvClassChange(); });
        // A click on the node already chosen lists it again (after a search, say).
        connect(tvClass, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
            // The press must have been on the current node and the click must end on it. A click
            // that changes the node was already listed through currentItemChanged.
            if (m_pressedOnCurrent && item == tvClass->currentItem())
                tvClassChange();
            m_pressedOnCurrent = false;
        });
        // Categories added or changed elsewhere (a picker, an entry dialog, a category page)
        // show at once; the chosen category stays chosen and the list as it is.
        connect(&ClassTables::instance(), &ClassTables::changed, this, [this](const QString &table) {
            if (m_treeLoaded && table.compare(page().classTable, Qt::CaseInsensitive) == 0)
                reloadTreeKeepingChoice();
        });
    }
    if (!page().pinyinNameColumn.isEmpty() && !BitBtn1) {
        BitBtn1 = new QPushButton(QStringLiteral("生成拼音简码"), Panel2);
        BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
        auto *strip = static_cast<QHBoxLayout *>(Panel2->layout());
        strip->insertWidget(strip->count() - 1, BitBtn1);
        connect(BitBtn1, &QPushButton::clicked, this, &TfrmBaseBaseInfoLeftManager::BitBtn1Click);
    }
}

void TfrmBaseBaseInfoLeftManager::showEvent(QShowEvent *event)
{
    // The tree is there before the first listing, which is the root's.
    if (!m_treeLoaded && !page().classTable.isEmpty()) {
        // Set before loading, so later shows do not load the tree again, even if this attempt
        // fails; the refresh action can.
        m_treeLoaded = true;
        const QSignalBlocker quiet(tvClass);
        LoadTree();
    }
    TfrmBaseBaseInfoManager::showEvent(event);
}

// Leaves the first top-level node current and expanded. The blocker keeps setCurrentItem from
// starting a listing, so callers that want the list to follow call tvClassChange themselves. A
// database error is shown here and not passed on.
void TfrmBaseBaseInfoLeftManager::LoadTree()
{
    try {
        const QSignalBlocker quiet(tvClass);
        LoadClassTree(page().classTable, tvClass);
        if (tvClass->topLevelItemCount() > 0) {
            tvClass->setCurrentItem(tvClass->topLevelItem(0));
            tvClass->topLevelItem(0)->setExpanded(true);
        }
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
}

// The choice is remembered by MainKey, since a node pointer may not outlive the reload. If that
// category is gone, or the chosen node had no record, the first node stays selected. The list
// itself is not refreshed here.
void TfrmBaseBaseInfoLeftManager::reloadTreeKeepingChoice()
{
    TNoteRecord chosen;
    const bool had = NodeRecord(tvClass->currentItem(), &chosen);
    LoadTree();
    if (!had)
        return;
    const QSignalBlocker quiet(tvClass);
    for (QTreeWidgetItemIterator it(tvClass); *it; ++it) {
        TNoteRecord rec;
        if (NodeRecord(*it, &rec) && rec.MainKey == chosen.MainKey) {
            tvClass->setCurrentItem(*it);
            return;
        }
    }
}

void TfrmBaseBaseInfoLeftManager::tvClassChange()
{
    QTreeWidgetItem *node = tvClass->currentItem();
    TNoteRecord rec;
    whereBinds().clear();
    if (!node || !NodeRecord(node, &rec)) {
        RefreshRecord(QString());
        return;
    }
    // The node's own category first, then those below it depth-first; every id bound.
    QStringList params;
    std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *item) {
        TNoteRecord r;
        if (NodeRecord(item, &r)) {
            // Names follow the count so far: a node with two children gives IN (:class0, :class1,
            // :class2). The starting node is known to have a record, so the list is not empty.
            const QString p = QStringLiteral(":class%1").arg(params.size());
            params << p;
            whereBinds().emplace_back(p, r.MainKey);
        }
        for (int i = 0; i < item->childCount(); ++i)
            collect(item->child(i));
    };
    collect(node);
    RefreshRecord(QStringLiteral(" WHERE %1 IN (%2)").arg(page().classColumn, params.join(QStringLiteral(", "))));
}

void TfrmBaseBaseInfoLeftManager::BitBtn1Click()
{
    // The current row only shows that a list is open and not empty; the loop below starts at the
    // first row, wherever the cursor stands.
    if (!hasCurrentRow()) {
        ShowWarning(page().noRowMessage, QStringLiteral("系统警告"));
        return;
    }
    db::DataSet *ds = page().dataSet;
    const int name = ds->FieldIndex(page().pinyinNameColumn);
    const int key = ds->FieldIndex(page().keyField);
    if (name < 0 || key < 0)
        return;
    // Cut to what the table's IMCode holds (goods and partners 20, employees more).
    int imLength = 20;
    // If the catalog lacks the table, or its IMCode has no length above 0, the limit stays at 20.
    if (const Schema::Table *t = Schema::catalog().find(Schema::Scope::AccountSet, page().table))
        for (const Schema::Column &c : t->columns)
            if (c.name.compare(QLatin1String("IMCode"), Qt::CaseInsensitive) == 0 && c.length > 0)
                imLength = c.length;
    try {
        // Row by row without a transaction: rows done before a failure keep their codes. A
        // row renamed elsewhere since the list was read keeps its code: it is never made from
        // a name no longer stored.
        db::Query update(dm->ADOCon, QStringLiteral("UPDATE %1 SET IMCode = :im WHERE %2 = :key AND %3 = :name")
                                         .arg(page().table, page().keyField, page().pinyinNameColumn));
        for (int r = 0; r < ds->RecordCount(); ++r) {
            QApplication::processEvents();
            update.bind(QStringLiteral(":im"), NameToIMCode(ds->Value(r, name).toString()).left(imLength));
            update.bind(QStringLiteral(":key"), ds->Value(r, key));
            // Bound as read, without trimming, because the WHERE compares it with the stored name.
            update.bind(QStringLiteral(":name"), ds->Value(r, name));
            update.exec();
        }
    } catch (const db::DbError &e) {
        ShowInfo(QStringLiteral("错误:") + e.message(), QStringLiteral("友情提示"));
        return;
    }
    ds->First();
    ShowInfo(QStringLiteral("生成拼音简码成功。"), QStringLiteral("友情提示"));
}
