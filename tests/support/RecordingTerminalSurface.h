#pragma once

#include "app/TerminalSurface.h"

#include <QObject>

// A terminal view that keeps, in order, everything it was fed: raw bytes as they came and texts
// as UTF-8. Its size and its "screen" are whatever the test sets.
class RecordingTerminalSurface : public QObject, public TerminalSurface {
    Q_OBJECT

public:
    QSize size{80, 24};
    QByteArray screen;
    QByteArray transcript;
    QStringList texts;

    QSize sizeInCells() const override { return size; }
    void feed(QByteArrayView bytes) override
    {
        transcript += bytes;
        emit fed();
    }
    void feedText(const QString &text) override
    {
        transcript += text.toUtf8();
        texts << text;
        emit fed();
    }
    QByteArray activeBufferText() const override { return screen; }

signals:
    void fed();
};
