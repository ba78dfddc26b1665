#pragma once
#include "core/forms/TfrmBase.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class TfrmLayer;

// The exit dialog the main window shows whenever it closes. The close flag, read after the
// dialog, says whether the program may end.
class TfrmClose : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmClose(QWidget *parent = nullptr);
    ~TfrmClose() override;

    bool closeFlag() const { return m_closeFlag; }

    // The exit backup by storage mode; public so that tests can run it without the buttons.
    void backupSingle();
    void backupNetwork();
    void backupHosted();

    // Where the hosted server writes its backups ([Install] HostedBackupDir).
    static QString hostedBackupDir();

    QPushButton *btnClose = nullptr;     // "X"
    QPushButton *btnExit = nullptr;      // "直接退出"
    QPushButton *btnBackup = nullptr;    // "备份退出"
    QLabel *lblWait = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

private:
    void backupAndExit();

    bool m_closeFlag = false;
    QPointer<TfrmLayer> m_layer;
};
