// A record open in its dialog while another workstation deletes or changes it: the dialog's
// 保存, pressed again and again as users do, writes that record or nothing, never another row,
// and never puts back what the other workstation changed unless the user saved after seeing it.
#include "basicdata/TfrmEditBank.h"
#include "basicdata/TfrmEditCKInfo.h"
#include "basicdata/TfrmEditCustom.h"
#include "basicdata/TfrmEditEmployee.h"
#include "basicdata/TfrmEditFeeClass.h"
#include "basicdata/TfrmEditSp.h"
#include "core/data/Tdm.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "shell/OperatorStore.h"
#include "shell/TfrmEditUser.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// The dialog open on a record: the box the user types the name into and its 保存.
struct Open {
    QWidget *dialog;
    QLineEdit *box;
    std::function<void()> save;
};
using Body = std::function<void(const Open &)>;

struct Kind {
    const char *what;
    const char *table, *key, *name;   // the name column is what the box writes
    // The row with its name (:n) and code (:c), its other columns as the dialog needs them;
    // none: an operator, made as the program makes one.
    const char *insert;
    // Opens the real dialog on the record and runs the body while it is shown.
    std::function<void(const QVariant &key, const Body &)> edit;
};

template <class D>
std::function<void(const QVariant &, const Body &)> masterDialog(db::DataSet Tdm::*set, const char *table,
                                                                 const char *keyField, const char *box)
{
    return [=](const QVariant &key, const Body &body) {
        D dlg;
        db::DataSet &ds = dm->*set;
        ds.setUpdateTable(QString::fromLatin1(table), QString::fromLatin1(keyField));   // as its list page does
        ds.Requery();
        ASSERT_TRUE(ds.Locate(ds.updateKey(), key));
        onNextModal<D>([&](D *d) {
            try {
                body({d, d->template findChild<QLineEdit *>(QString::fromLatin1(box)), [d] { d->btnSaveClick(); }});
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
            d->close();
        });
        dlg.EditRecord(key.toString());
    };
}

const Kind Kinds[] = {
    {"goods", "ZlSpInfo", "SpCode", "SpName",
     "INSERT INTO ZlSpInfo (SpCode, SpName, SpState, ClassID) VALUES (:c, :n, '启用', 1)",
     masterDialog<TfrmEditSp>(&Tdm::dsQrySp, "ZlSpInfo", "SpCode", "edtName")},
    {"partners", "ZlCustom", "CusCode", "CusName",
     "INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID, CusPrice) VALUES (:c, :n, '启用', 1, 1)",
     masterDialog<TfrmEditCustom>(&Tdm::dsQryZlCustom, "ZlCustom", "CusCode", "edtName")},
    {"employees", "ZlEmployee", "EmpCode", "EmpName",
     "INSERT INTO ZlEmployee (EmpCode, EmpName, EmpSex, EmpState, ClassID) VALUES (:c, :n, '男', '在职', 1)",
     masterDialog<TfrmEditEmployee>(&Tdm::dsQryZlEmployee, "ZlEmployee", "EmpCode", "edtName")},
    {"warehouses", "ZlCKInfo", "ID", "CKName", "INSERT INTO ZlCKInfo (CKName, CKMan, CKLinkMan) VALUES (:n, '甲', '乙')",
     masterDialog<TfrmEditCKInfo>(&Tdm::dsQryZlCKInfo, "ZlCKInfo", "ID", "edtCode")},
    {"money accounts", "ZlBank", "iID", "BankName",
     "INSERT INTO ZlBank (BankCode, BankName, BankInitMoney) VALUES (:c, :n, 10)",
     masterDialog<TfrmEditBank>(&Tdm::dsQryBank, "ZlBank", "iID", "edtName")},
    {"fee items", "ZlFeeClass", "ID", "FeeName", "INSERT INTO ZlFeeClass (FeeName) VALUES (:n)",
     masterDialog<TfrmEditFeeClass>(&Tdm::dsQryFeeClass, "ZlFeeClass", "ID", "edtCode")},
    {"operators", "ZlUserInfo", "UserCode", "UserName", nullptr,
     [](const QVariant &key, const Body &body) {
         TfrmEditUser dlg;
         onNextModal<TfrmEditUser>([&](TfrmEditUser *d) {
             body({d, d->edtName, [d] { d->btnSave->click(); }});
             d->close();
         });
         dlg.EditUser(key.toString());
     }},
};

class RecordsEditedElsewhere : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        G.AutoSpCode = G.AutoCusCode = G.AutoEmpCode = 0;
        G.LoginUserName = QStringLiteral("管理员");
        for (const char *t : {"ZlSpClass", "ZlCustomClass", "ZlEmployeeClass"})
            con().exec(QStringLiteral("INSERT INTO %1 (ParentID, ClassName) VALUES (0, '一类')").arg(QLatin1String(t)));
        other.open(con().params());
    }
    // Every row of the table but one, as text.
    QStringList rows(const Kind &k, const QVariant &except = QVariant())
    {
        QStringList out;
        db::Query q(con(), QStringLiteral("SELECT * FROM %1%3 ORDER BY %2")
                               .arg(QLatin1String(k.table), QLatin1String(k.key),
                                    except.isValid() ? QStringLiteral(" WHERE %1 <> :k").arg(QLatin1String(k.key)) : QString()));
        if (except.isValid())
            q.bind(QStringLiteral(":k"), except);
        q.exec();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The record named so: its key.
    QVariant insert(const Kind &k, const QString &name)
    {
        const QString code = QStringLiteral("C") + QString::number(++m_made);
        if (!k.insert) {
            OperatorStore::addOperator(con(), {code, name, QStringLiteral("pw"), QStringLiteral("问题"), QStringLiteral("答案"), {}, 1});
            return code;
        }
        con().exec(QString::fromUtf8(k.insert), {{QStringLiteral(":n"), name}, {QStringLiteral(":c"), code}});
        return con().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :n").arg(QLatin1String(k.key), QLatin1String(k.table), QLatin1String(k.name)),
                            {{QStringLiteral(":n"), name}});
    }
    QString storedName(const Kind &k, const QVariant &key)
    {
        return con()
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k").arg(QLatin1String(k.name), QLatin1String(k.table), QLatin1String(k.key)),
                    {{QStringLiteral(":k"), key}})
            .toString()
            .trimmed();
    }
    void rename(const Kind &k, const QVariant &key, const QString &name)
    {
        other.exec(QStringLiteral("UPDATE %1 SET %2 = :n WHERE %3 = :k").arg(QLatin1String(k.table), QLatin1String(k.name), QLatin1String(k.key)),
                   {{QStringLiteral(":n"), name}, {QStringLiteral(":k"), key}});
    }
    db::Connection other;   // the other workstation
    int m_made = 0;
};

TEST_P(RecordsEditedElsewhere, ASaveWritesItsOwnRecordOrNothingAndUndoesNoOtherChange)
{
    const QString deleted = TfrmBaseBaseInfoInput::deletedText();
    const QString changed = TfrmBaseBaseInfoInput::changedShownText();
    for (const Kind &k : Kinds) {
        SCOPED_TRACE(k.what);
        // Rows on both sides of the record, so that any row the list falls to is one to spoil.
        insert(k, QStringLiteral("甲") + QString::fromLatin1(k.what));
        const QVariant gone = insert(k, QStringLiteral("乙") + QString::fromLatin1(k.what));
        insert(k, QStringLiteral("丙") + QString::fromLatin1(k.what));

        // Deleted elsewhere: every press says so and writes nothing.
        QStringList before, mine;
        k.edit(gone, [&](const Open &o) {
            other.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(QLatin1String(k.table), QLatin1String(k.key)),
                       {{QStringLiteral(":k"), gone}});
            before = rows(k);
            o.box->setText(QStringLiteral("新名"));
            for (int press = 1; press <= 3; ++press) {
                dialogs->clear();
                o.save();
                EXPECT_EQ(dialogs->texts(), QStringList{deleted}) << "press " << press;
                EXPECT_EQ(rows(k), before) << "press " << press;
                EXPECT_TRUE(o.dialog->isVisible());
            }
        });

        // Changed elsewhere: refused and shown as it stands, twice; the third press, after
        // the user saw it, stores the record.
        const QVariant key = insert(k, QStringLiteral("丁") + QString::fromLatin1(k.what));
        k.edit(key, [&](const Open &o) {
            for (const QString &theirs : {QStringLiteral("别名一"), QStringLiteral("别名二")}) {
                rename(k, key, theirs);
                mine = rows(k);
                before = rows(k, key);
                o.box->setText(QStringLiteral("我的名"));
                dialogs->clear();
                o.save();
                EXPECT_EQ(dialogs->texts(), QStringList{changed});
                EXPECT_EQ(rows(k), mine);
                EXPECT_EQ(o.box->text(), theirs);
                EXPECT_TRUE(o.dialog->isVisible());
            }
            o.box->setText(o.box->text() + QStringLiteral("改"));
            dialogs->clear();
            o.save();
            EXPECT_EQ(dialogs->texts().size(), 1);
            EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("修改用户成功"))
                        || dialogs->texts().value(0) == QStringLiteral("保存成功，即将关闭该窗口。"))
                << dialogs->texts().join('|').toStdString();
        });
        EXPECT_EQ(storedName(k, key), QStringLiteral("别名二改"));
        EXPECT_EQ(rows(k, key), before);
    }
}

INSTANTIATE_BOTH_ENGINES(RecordsEditedElsewhere);

} // namespace
