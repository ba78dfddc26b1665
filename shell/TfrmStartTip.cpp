#include "shell/TfrmStartTip.h"
#include "core/forms/Pictures.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/forms/MsgBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmStartTip::TfrmStartTip(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmStartTip"));
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(428, 232);
    setStyleSheet(QStringLiteral("TfrmStartTip { background: rgb(134,194,255); }"));
    setAttribute(Qt::WA_StyledBackground);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(12, 16, 80, 80);
    picture->setStyleSheet(QStringLiteral("background: white; border-radius: 40px;"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(Pictures::themed(QStringLiteral("help-hint")).pixmap(QSize(48, 48)));

    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setStyleSheet(QStringLiteral("background: rgb(134,194,255);"));
    memo->setGeometry(104, 12, 312, 170);
    memo->setPlainText(QStringList{
        QStringLiteral("尊敬的用户："),
        QStringLiteral("       您好！感谢您使用Tolvane软件，如果您是第一次使"),
        QStringLiteral("用该软件，觉得不太会用，我们推荐您阅读系统的帮"),
        QStringLiteral("助说明，可以快速地帮您学会该软件的使用方法。"),
        QString(),
        QStringLiteral("点击本窗口下面的 帮助说明 按钮进入学习。"),
        QString(),
        QStringLiteral("如果下次不想再显示这个窗口，可以勾选"),
        QStringLiteral("以后不再提示这个窗口选项。"),
    }.join(QLatin1Char('\n')));

    chkNoMore = new QCheckBox(QStringLiteral("以后不再提示这个窗口"), this);
    chkNoMore->setObjectName(QStringLiteral("CheckBox1"));
    chkNoMore->setGeometry(104, 194, 180, 24);
    btnHelp = new QPushButton(QStringLiteral("使用说明书"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);
    btnHelp->setGeometry(316, 192, 100, 28);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        m_manual = true;
        accept();
    });
}

void TfrmStartTip::done(int r)
{
    if (chkNoMore->isChecked() && !m_written) {
        m_written = true;
        IniFile ini(G.settingsPath());
        ini.writeInteger(QStringLiteral("SysSet"), QStringLiteral("FirstRun"), 1);
        if (!ini.save())
            ShowWarning(QStringLiteral("保存设置失败：") + ini.errorString(), QStringLiteral("系统警告"));
    }
    TfrmBase::done(r);
}
