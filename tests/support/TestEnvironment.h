#pragma once

#include <QTemporaryDir>
#include <QtTest>

// Points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME at a fresh temporary folder, so that no test ever
// reads or writes the user's own files. Create one in initTestCase() or per test.
class TestEnvironment {
public:
    TestEnvironment()
    {
        QVERIFY2(m_root.isValid(), "cannot create a temporary folder");
        qputenv("HOME", m_root.path().toUtf8());
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", path("runtime").toUtf8());
        QDir().mkpath(path("runtime"));
        QFile::setPermissions(path("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString root() const { return m_root.path(); }
    QString path(const QString &relative) const { return m_root.filePath(relative); }

private:
    QTemporaryDir m_root;
};
