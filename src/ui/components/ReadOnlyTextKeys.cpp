/*
 * Filters ShortcutOverride events on its parent Qt Quick item: copy and select-all stay with the
 * text, and every other combination is left to the window's shortcuts.
 */
#include "ui/components/ReadOnlyTextKeys.h"

#include <QKeyEvent>
#include <QQuickItem>

ReadOnlyTextKeys::ReadOnlyTextKeys(QObject *parent) : QObject(parent)
{
}

void ReadOnlyTextKeys::componentComplete()
{
    // The filter is installed only once QML has finished the component and the parent is known; a
    // parent that is not an item gets no filter.
    if (auto *text = qobject_cast<QQuickItem *>(parent()))
        text->installEventFilter(this);
}

bool ReadOnlyTextKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll))
        return false;
    // Not claimed: the key goes on to the window's shortcuts.
    event->ignore();
    return true;
}
