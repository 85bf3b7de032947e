#include "TerminalEmulator.h"

#include "TerminalKeyboard.h"
#include "TerminalTheme.h"

#include <algorithm>

namespace {

VTermColor vtermColor(const QColor &color)
{
    VTermColor result;
    vterm_color_rgb(&result, static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                    static_cast<uint8_t>(color.blue()));
    return result;
}

QByteArray withoutPasteMarkers(QByteArray text)
{
    // A pasted end marker would let the rest of the clipboard run as typed commands.
    text.replace("\x1b[200~", "");
    text.replace("\x1b[201~", "");
    return text;
}

} // namespace

TerminalEmulator::TerminalEmulator(QSize cells, int scrollbackCapacity, QObject *parent)
    : QObject(parent), m_scrollback(scrollbackCapacity),
      m_screen(QSize(std::max(1, cells.width()), std::max(1, cells.height())), m_scrollback)
{
    static const VTermStateCallbacks callbacks = {
        &TerminalEmulator::onPutGlyph,   &TerminalEmulator::onMoveCursor,  &TerminalEmulator::onScrollRect,
        &TerminalEmulator::onMoveRect,   &TerminalEmulator::onErase,       &TerminalEmulator::onInitPen,
        &TerminalEmulator::onSetPenAttr, &TerminalEmulator::onSetTermProp, &TerminalEmulator::onBell,
        &TerminalEmulator::onResize,     &TerminalEmulator::onSetLineInfo,
    };

    m_vterm = vterm_new(size().height(), size().width());
    vterm_set_utf8(m_vterm, 1);
    vterm_output_set_callback(m_vterm, &TerminalEmulator::onOutput, this);
    m_state = vterm_obtain_state(m_vterm);
    vterm_state_set_callbacks(m_state, &callbacks, this);

    const VTermColor foreground = vtermColor(TerminalTheme::viewForeground());
    const VTermColor background = vtermColor(TerminalTheme::viewBackground());
    vterm_state_set_default_colors(m_state, &foreground, &background);
    const auto &palette = TerminalTheme::ansiPalette();
    for (int index = 0; index < 16; ++index) {
        const VTermColor color = vtermColor(palette[static_cast<size_t>(index)]);
        vterm_state_set_palette_color(m_state, index, &color);
    }
    vterm_state_reset(m_state, 1);
    m_screen.takeDamagedRows();
}

TerminalEmulator::~TerminalEmulator()
{
    vterm_free(m_vterm);
}

void TerminalEmulator::resize(QSize cells)
{
    const QSize size(std::max(1, cells.width()), std::max(1, cells.height()));
    if (size != m_screen.size())
        vterm_set_size(m_vterm, size.height(), size.width()); // calls onResize
}

void TerminalEmulator::feed(QByteArrayView bytes)
{
    m_rewritten.truncate(0); // keeps its buffer for the next chunk
    m_rewriter.rewrite(bytes, m_rewritten);
    vterm_input_write(m_vterm, m_rewritten.constData(), static_cast<size_t>(m_rewritten.size()));
    const auto [lines, dropped] = m_screen.takeScrolledLines();
    if (lines > 0)
        emit scrolledUp(lines, dropped);
}

void TerminalEmulator::feedText(const QString &text)
{
    feed(text.toUtf8());
}

std::vector<TerminalCell> TerminalEmulator::line(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    if (index >= m_scrollback.size())
        return m_screen.row(index - m_scrollback.size());
    std::vector<TerminalCell> cells = m_scrollback.line(index);
    if (static_cast<int>(cells.size()) < size().width())
        cells.resize(static_cast<size_t>(size().width()));
    return cells;
}

TerminalCell TerminalEmulator::screenCell(int row, int column) const
{
    if (row < 0 || row >= size().height() || column < 0 || column >= size().width())
        return {};
    return m_screen.row(row)[static_cast<size_t>(column)];
}

bool TerminalEmulator::pressKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const auto stroke = TerminalKeyboard::translate(key, modifiers, text);
    if (!stroke)
        return false;
    if (stroke->key != VTERM_KEY_NONE)
        vterm_keyboard_key(m_vterm, stroke->key, stroke->modifiers);
    else
        emit sendRequested(stroke->bytes);
    return true;
}

void TerminalEmulator::typeText(const QString &text)
{
    if (!text.isEmpty())
        emit sendRequested(text.toUtf8());
}

void TerminalEmulator::paste(const QString &text)
{
    if (text.isEmpty())
        return;
    QByteArray bytes = withoutPasteMarkers(text.toUtf8());
    // Lines end with Enter (CR) when typed; a pasted LF would not run the line in every program.
    bytes.replace("\r\n", "\r");
    bytes.replace('\n', '\r');
    vterm_keyboard_start_paste(m_vterm);
    emit sendRequested(bytes);
    vterm_keyboard_end_paste(m_vterm);
}

uint32_t TerminalEmulator::compactColor(VTermColor color, bool foreground) const
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color))
        return TerminalCell::DefaultColor;
    if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16)
        return TerminalCell::PaletteColor | color.indexed.idx;
    vterm_state_convert_color_to_rgb(m_state, &color);
    return TerminalCell::RgbColor | (uint32_t(color.rgb.red) << 16) | (uint32_t(color.rgb.green) << 8) |
           color.rgb.blue;
}

void TerminalEmulator::setPenFlag(TerminalCell::Flag flag, bool on)
{
    if (on)
        m_pen.glyph |= flag;
    else
        m_pen.glyph &= ~uint32_t(flag);
}

int TerminalEmulator::onPutGlyph(VTermGlyphInfo *info, VTermPos pos, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    const TerminalCell cell{(self->m_pen.glyph & TerminalCell::FlagMask) |
                                (info->chars[0] & TerminalCell::CodepointMask),
                            self->m_pen.foreground, self->m_pen.background};
    self->m_screen.put(pos.row, pos.col, cell, info->width);
    return 1;
}

int TerminalEmulator::onMoveCursor(VTermPos pos, VTermPos oldPos, int visible, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    self->m_screen.damage(std::min(pos.row, oldPos.row), std::max(pos.row, oldPos.row));
    self->m_cursor = QPoint(pos.col, pos.row);
    self->m_cursorVisible = visible != 0;
    return 1;
}

int TerminalEmulator::onScrollRect(VTermRect rect, int downward, int rightward, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    // Whole rows scroll by rotating them; anything else is moved and erased cell by cell.
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != self->size().width())
        return 0;
    self->m_screen.scrollRows(rect.start_row, rect.end_row, downward, self->blank());
    return 1;
}

int TerminalEmulator::onMoveRect(VTermRect dest, VTermRect src, void *user)
{
    static_cast<TerminalEmulator *>(user)->m_screen.moveRect(dest.start_row, dest.start_col, src.start_row,
                                                             src.start_col, src.end_row - src.start_row,
                                                             src.end_col - src.start_col);
    return 1;
}

int TerminalEmulator::onErase(VTermRect rect, int, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    self->m_screen.erase(rect.start_row, rect.end_row, rect.start_col, rect.end_col, self->blank());
    return 1;
}

int TerminalEmulator::onInitPen(void *user)
{
    static_cast<TerminalEmulator *>(user)->m_pen = TerminalCell{};
    return 1;
}

int TerminalEmulator::onSetPenAttr(VTermAttr attr, VTermValue *value, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    switch (attr) {
    case VTERM_ATTR_BOLD:
        self->setPenFlag(TerminalCell::Bold, value->boolean);
        break;
    case VTERM_ATTR_UNDERLINE:
        self->setPenFlag(TerminalCell::Underline, value->number != 0);
        break;
    case VTERM_ATTR_ITALIC:
        self->setPenFlag(TerminalCell::Italic, value->boolean);
        break;
    case VTERM_ATTR_REVERSE:
        self->setPenFlag(TerminalCell::Reverse, value->boolean);
        break;
    case VTERM_ATTR_STRIKE:
        self->setPenFlag(TerminalCell::Strike, value->boolean);
        break;
    case VTERM_ATTR_FONT:
        self->setPenFlag(TerminalCell::Dim, value->number == 1);
        break; // see TerminalSgrRewriter
    case VTERM_ATTR_FOREGROUND:
        self->m_pen.foreground = self->compactColor(value->color, true);
        break;
    case VTERM_ATTR_BACKGROUND:
        self->m_pen.background = self->compactColor(value->color, false);
        break;
    default:
        break; // blinking is not shown
    }
    return 1;
}

int TerminalEmulator::onSetTermProp(VTermProp prop, VTermValue *value, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    const int cursorRow = self->m_cursor.y();
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        self->m_cursorVisible = value->boolean != 0;
        self->m_screen.damage(cursorRow, cursorRow);
        break;
    case VTERM_PROP_CURSORSHAPE:
        self->m_cursorShape = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::Underline
                              : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                                 : CursorShape::Block;
        self->m_screen.damage(cursorRow, cursorRow);
        break;
    case VTERM_PROP_ALTSCREEN:
        self->m_screen.setAlternate(value->boolean != 0);
        break;
    default:
        // Titles, icon names, blinking and mouse modes change nothing here.
        break;
    }
    return 1;
}

int TerminalEmulator::onBell(void *user)
{
    emit static_cast<TerminalEmulator *>(user)->bellRung();
    return 1;
}

int TerminalEmulator::onResize(int rows, int cols, VTermPos *delta, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    VTermPos cursor;
    vterm_state_get_cursorpos(self->m_state, &cursor);
    delta->row += self->m_screen.resize(QSize(cols, rows), cursor.row);
    return 1;
}

int TerminalEmulator::onSetLineInfo(int, const VTermLineInfo *, const VTermLineInfo *, void *)
{
    return 1; // double-width and double-height lines are drawn as normal ones
}

void TerminalEmulator::onOutput(const char *bytes, size_t length, void *user)
{
    emit static_cast<TerminalEmulator *>(user)->sendRequested(
        QByteArray(bytes, static_cast<qsizetype>(length)));
}
