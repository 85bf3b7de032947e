/*
 * Serves a note to QML views as a flat list model of rows. The rows are rebuilt, with a model
 * reset, whenever the text or the opening mode changes. In opening mode they come from
 * MarkdownRows::opening with the class's character and row limits, which also report whether they
 * cover the whole note. Otherwise the parsed blocks go through MarkdownRows::fromBlocks and the
 * note counts as complete. Rich text is made inside data, so a colour change only signals
 * dataChanged rather than rebuilding.
 */
#include "ui/detail/MarkdownRowModel.h"

#include "ui/detail/MarkdownBlockParser.h"
#include "ui/detail/MarkdownInline.h"
#include "ui/detail/MarkdownRows.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

QString kindName(MarkdownRow::Kind kind)
{
    switch (kind) {
    case MarkdownRow::Kind::heading:
        return QStringLiteral("heading");
    case MarkdownRow::Kind::paragraph:
        return QStringLiteral("paragraph");
    case MarkdownRow::Kind::bullet:
        return QStringLiteral("bullet");
    case MarkdownRow::Kind::ordered:
        return QStringLiteral("ordered");
    case MarkdownRow::Kind::code:
        return QStringLiteral("code");
    case MarkdownRow::Kind::quote:
        return QStringLiteral("quote");
    case MarkdownRow::Kind::divider:
        return QStringLiteral("divider");
    }
    return {};
}

} // namespace

void MarkdownRowModel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    rebuild();
    emit textChanged();
}

void MarkdownRowModel::setLinkColor(const QColor &color)
{
    if (m_linkColor == color)
        return;
    m_linkColor = color;
    m_linkColorName = color.isValid() ? color.name() : QString();
    // No rebuild is needed, because TextRole is recomputed on request; announcing the change for
    // all rows is enough, and with no rows there is nothing to announce.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {TextRole});
    emit linkColorChanged();
}

void MarkdownRowModel::setOpening(bool opening)
{
    if (m_opening == opening)
        return;
    m_opening = opening;
    rebuild();
    emit openingChanged();
}

void MarkdownRowModel::rebuild()
{
    // The reset brackets the swap of m_rows so that attached views re-read all rows; rowsChanged
    // then updates count and complete.
    beginResetModel();
    if (m_opening) {
        MarkdownRows::Opening opening = MarkdownRows::opening(m_text, openingCharacters, openingRows);
        m_rows = std::move(opening.rows);
        m_complete = opening.complete;
    } else {
        m_rows = MarkdownRows::fromBlocks(MarkdownBlockParser::parse(m_text));
        m_complete = true;
    }
    endResetModel();
    emit rowsChanged();
}

int MarkdownRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MarkdownRowModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that are invalid, out of range or have a parent.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MarkdownRow &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return kindName(row.kind);
    case LevelRole:
        return row.level;
    case NumberRole:
        return row.number;
    case ContinuesRole:
        return row.continues;
    case PieceRole:
        return row.piece;
    case TextRole:
        // Code rows stay raw; other rows are styled on each call with the current colour name.
        return row.kind == MarkdownRow::Kind::code ? row.text
                                                   : MarkdownInline::toRichText(row.text, m_linkColorName);
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownRowModel::roleNames() const
{
    return {{KindRole, "kind"},           {LevelRole, "level"}, {NumberRole, "number"},
            {ContinuesRole, "continues"}, {PieceRole, "piece"}, {TextRole, "text"}};
}

bool MarkdownRowModel::openLink(const QString &url) const
{
    const auto opened = MarkdownInline::urlToOpen(url);
    return opened && QDesktopServices::openUrl(*opened);
}
