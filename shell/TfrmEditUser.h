#pragma once
#include "shell/OperatorStore.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The operator dialog: a new operator (with no rights) or changes to one.
class TfrmEditUser : public QDialog {
    Q_OBJECT
public:
    enum TOpType { otAdd, otEdit };

    explicit TfrmEditUser(QWidget *parent = nullptr);

    // Prepare the fields and show the dialog modally. EditUser shows nothing (and returns
    // false) when the operator does not exist.
    void AddUser();
    bool EditUser(const QString &AUserCode);
    // The same without showing (tests drive the fields).
    void prepareAdd();
    bool prepareEdit(const QString &AUserCode);

    bool saved() const { return m_saved; }
    TOpType FOpt = otAdd;

    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtPwd1 = nullptr;
    QLineEdit *edtPwd2 = nullptr;
    QComboBox *cbbState = nullptr;
    QPlainTextEdit *mmNote = nullptr;
    QComboBox *cbbWen = nullptr;
    QLineEdit *edtTi = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;

public slots:
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool UserExists(const QString &code);
    bool CheckInput();
    bool SaveNewUser();
    // Done, or a refusal already told.
    bool SaveEditedUser();
    void showOperator(const OperatorStore::Operator &op);

    bool m_saved = false;
    // The operator as read, which a change is compared with; gone once found deleted.
    OperatorStore::Operator m_loaded;
    bool m_gone = false;
};
