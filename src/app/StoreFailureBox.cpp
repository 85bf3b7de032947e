/*
 * Builds a critical message box with no standard buttons and one accept button labelled 确定, which
 * is both the default and the escape button; the caller owns the box.
 */
#include "app/StoreFailureBox.h"

#include <QMessageBox>
#include <QPushButton>

std::unique_ptr<QMessageBox> makeStoreFailureBox(const QString &message)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Tidewick"), message,
                                             QMessageBox::NoButton);
    QPushButton *confirm = box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box->setDefaultButton(confirm);
    box->setEscapeButton(confirm);
    return box;
}
