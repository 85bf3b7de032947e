#pragma once

#include <QString>

#include <memory>

class QMessageBox;

// The dialog that tells why the application cannot start without its store: the message and one
// button, "确定", which Return and Escape both answer (Qt's own "OK" is not translated here).
std::unique_ptr<QMessageBox> makeStoreFailureBox(const QString &message);
