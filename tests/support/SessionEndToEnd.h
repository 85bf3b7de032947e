#pragma once

// GLib before Qt (see PrivateKeyring.h).
#include "PrivateKeyring.h"

#include "RecordingTerminalSurface.h"
#include "TestEnvironment.h"
#include "app/TerminalSessionModel.h"

#include <QFile>
#include <QSignalSpy>

#include <memory>

// What the end-to-end tests of ssh sessions share, for a test class to derive from: a temporary
// home, the test's own keyring on its private bus, a view that records everything the session
// shows, waits on that view and on the session's phase, and a PAM stack for a test sshd that
// records every password it is given.
class SessionEndToEnd {
protected:
    // From initTestCase and cleanupTestCase.
    void startKeyring()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_keyring = std::make_unique<PrivateKeyring>();
        m_whyKeyringMissing = m_keyring->start();
    }
    void stopKeyring() { m_keyring.reset(); }

    void clearView()
    {
        m_view.transcript.clear();
        m_view.texts.clear();
    }

    bool waitForTranscript(const QByteArray &text)
    {
        QSignalSpy fed(&m_view, &RecordingTerminalSurface::fed);
        while (!m_view.transcript.contains(text)) {
            if (!fed.wait(30000))
                return false;
        }
        return true;
    }

    static bool waitForPhase(TerminalSessionModel &session, TerminalSessionModel::Phase phase)
    {
        QSignalSpy changed(&session, &TerminalSessionModel::phaseChanged);
        while (session.phase() != phase) {
            if (!changed.wait(30000))
                return false;
        }
        return true;
    }

    // A PAM stack that appends every password it is given to `received` (through a script written
    // at `recorder`), then lets pam_unix decide or lets anything pass.
    static QString recordingPamStack(const QString &recorder, const QString &received, bool realPasswords)
    {
        QFile script(recorder);
        if (script.open(QIODevice::WriteOnly))
            script.write(QStringLiteral("#!/bin/sh\ncat >>'%1'\necho >>'%1'\n").arg(received).toUtf8());
        script.close();
        QFile::setPermissions(recorder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return QStringLiteral("auth optional pam_exec.so expose_authtok quiet %1\n%2"
                              "account required pam_permit.so\nsession required pam_permit.so\n"
                              "password required pam_deny.so\n")
            .arg(recorder, realPasswords ? QStringLiteral("auth required pam_unix.so\n")
                                         : QStringLiteral("auth required pam_permit.so\n"));
    }

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<PrivateKeyring> m_keyring;
    QString m_whyKeyringMissing;
    RecordingTerminalSurface m_view;
};
