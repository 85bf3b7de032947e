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
    : QObject(parent)
    , m_size(std::max(1, cells.width()), std::max(1, cells.height()))
    , m_scrollback(scrollbackCapacity)
{
    static const VTermScreenCallbacks callbacks = {
        &TerminalEmulator::onDamage,
        nullptr, // moverect: scrolled regions arrive as damage
        &TerminalEmulator::onMoveCursor,
        &TerminalEmulator::onSetTermProp,
        &TerminalEmulator::onBell,
        nullptr,
        &TerminalEmulator::onPushLine,
        &TerminalEmulator::onPopLine,
    };

    m_vterm = vterm_new(m_size.height(), m_size.width());
    vterm_set_utf8(m_vterm, 1);
    vterm_output_set_callback(m_vterm, &TerminalEmulator::onOutput, this);
    m_state = vterm_obtain_state(m_vterm);
    m_screen = vterm_obtain_screen(m_vterm);
    vterm_screen_set_callbacks(m_screen, &callbacks, this);

    m_defaultForeground = vtermColor(TerminalTheme::viewForeground());
    m_defaultBackground = vtermColor(TerminalTheme::viewBackground());
    vterm_state_set_default_colors(m_state, &m_defaultForeground, &m_defaultBackground);
    const auto &palette = TerminalTheme::ansiPalette();
    for (int index = 0; index < 16; ++index) {
        const VTermColor color = vtermColor(palette[static_cast<size_t>(index)]);
        vterm_state_set_palette_color(m_state, index, &color);
    }

    vterm_screen_set_damage_merge(m_screen, VTERM_DAMAGE_SCREEN);
    vterm_screen_enable_altscreen(m_screen, 1);
    vterm_screen_reset(m_screen, 1);
    m_damageFirst = -1;
    m_damageLast = -1;
}

TerminalEmulator::~TerminalEmulator()
{
    vterm_free(m_vterm);
}

void TerminalEmulator::resize(QSize cells)
{
    const QSize size(std::max(1, cells.width()), std::max(1, cells.height()));
    if (size == m_size)
        return;
    m_size = size;
    vterm_set_size(m_vterm, size.height(), size.width());
    vterm_screen_flush_damage(m_screen);
    m_pushedLines = 0; // lines moved by a resize are not new output
    m_droppedLines = 0;
    damageRows(0, size.height() - 1);
}

void TerminalEmulator::feed(QByteArrayView bytes)
{
    m_rewritten.clear();
    m_rewriter.rewrite(bytes, m_rewritten);
    vterm_input_write(m_vterm, m_rewritten.constData(), static_cast<size_t>(m_rewritten.size()));
    vterm_screen_flush_damage(m_screen);
    if (m_pushedLines > 0) {
        const int lines = m_pushedLines;
        const int dropped = m_droppedLines;
        m_pushedLines = 0;
        m_droppedLines = 0;
        emit scrolledUp(lines, dropped);
    }
}

void TerminalEmulator::feedText(const QString &text)
{
    feed(text.toUtf8());
}

std::vector<TerminalCell> TerminalEmulator::line(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const int width = m_size.width();
    if (index < m_scrollback.size()) {
        std::vector<TerminalCell> cells = m_scrollback.line(index);
        if (static_cast<int>(cells.size()) < width)
            cells.resize(static_cast<size_t>(width));
        return cells;
    }
    const int row = index - m_scrollback.size();
    std::vector<TerminalCell> cells(static_cast<size_t>(width));
    for (int column = 0; column < width; ++column)
        cells[static_cast<size_t>(column)] = screenCell(row, column);
    return cells;
}

TerminalCell TerminalEmulator::screenCell(int row, int column) const
{
    VTermScreenCell cell;
    if (!vterm_screen_get_cell(m_screen, VTermPos{row, column}, &cell))
        return {};
    return compactCell(cell);
}

QByteArray TerminalEmulator::activeBufferText() const
{
    QByteArray text;
    QByteArray row(m_size.width() * VTERM_MAX_CHARS_PER_CELL * 4, Qt::Uninitialized);
    for (int r = 0; r < m_size.height(); ++r) {
        const size_t length = vterm_screen_get_text(m_screen, row.data(), static_cast<size_t>(row.size()),
                                                    VTermRect{r, r + 1, 0, m_size.width()});
        QByteArrayView line(row.constData(), static_cast<qsizetype>(length));
        while (line.endsWith(' '))
            line.chop(1);
        if (r > 0)
            text += '\n';
        text += line;
    }
    return text;
}

std::pair<int, int> TerminalEmulator::takeDamagedRows()
{
    const std::pair<int, int> rows(m_damageFirst, m_damageLast);
    m_damageFirst = -1;
    m_damageLast = -1;
    return rows;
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

TerminalCell TerminalEmulator::compactCell(const VTermScreenCell &cell) const
{
    TerminalCell result;
    if (cell.chars[0] == static_cast<uint32_t>(-1))
        result.glyph = TerminalCell::Continuation;
    else
        result.glyph = cell.chars[0] & TerminalCell::CodepointMask;
    if (cell.width == 2)
        result.glyph |= TerminalCell::Wide;
    if (cell.attrs.bold)
        result.glyph |= TerminalCell::Bold;
    if (cell.attrs.italic)
        result.glyph |= TerminalCell::Italic;
    if (cell.attrs.underline)
        result.glyph |= TerminalCell::Underline;
    if (cell.attrs.reverse)
        result.glyph |= TerminalCell::Reverse;
    if (cell.attrs.strike)
        result.glyph |= TerminalCell::Strike;
    if (cell.attrs.font == 1) // SGR 2, see TerminalSgrRewriter
        result.glyph |= TerminalCell::Dim;
    result.foreground = compactColor(cell.fg, true);
    result.background = compactColor(cell.bg, false);
    return result;
}

uint32_t TerminalEmulator::compactColor(VTermColor color, bool foreground) const
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color))
        return TerminalCell::DefaultColor;
    if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16)
        return TerminalCell::PaletteColor | color.indexed.idx;
    vterm_screen_convert_color_to_rgb(m_screen, &color);
    return TerminalCell::RgbColor | (uint32_t(color.rgb.red) << 16) | (uint32_t(color.rgb.green) << 8) |
           color.rgb.blue;
}

VTermScreenCell TerminalEmulator::expandedCell(const TerminalCell &cell) const
{
    VTermScreenCell result{};
    result.chars[0] = cell.has(TerminalCell::Continuation) ? static_cast<uint32_t>(-1) : cell.codepoint();
    result.width = cell.has(TerminalCell::Wide) ? 2 : 1;
    result.attrs.bold = cell.has(TerminalCell::Bold);
    result.attrs.italic = cell.has(TerminalCell::Italic);
    result.attrs.underline = cell.has(TerminalCell::Underline) ? VTERM_UNDERLINE_SINGLE : VTERM_UNDERLINE_OFF;
    result.attrs.reverse = cell.has(TerminalCell::Reverse);
    result.attrs.strike = cell.has(TerminalCell::Strike);
    result.attrs.font = cell.has(TerminalCell::Dim) ? 1 : 0;
    const auto expand = [](uint32_t color, const VTermColor &fallback) {
        VTermColor result = fallback;
        const uint32_t value = color & TerminalCell::ColorValueMask;
        switch (color & TerminalCell::ColorKindMask) {
        case TerminalCell::PaletteColor: vterm_color_indexed(&result, static_cast<uint8_t>(value)); break;
        case TerminalCell::RgbColor:
            vterm_color_rgb(&result, static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value));
            break;
        default: break;
        }
        return result;
    };
    VTermColor defaultForeground = m_defaultForeground;
    defaultForeground.type |= VTERM_COLOR_DEFAULT_FG;
    VTermColor defaultBackground = m_defaultBackground;
    defaultBackground.type |= VTERM_COLOR_DEFAULT_BG;
    result.fg = expand(cell.foreground, defaultForeground);
    result.bg = expand(cell.background, defaultBackground);
    return result;
}

void TerminalEmulator::damageRows(int first, int last)
{
    m_damageFirst = m_damageFirst < 0 ? first : std::min(m_damageFirst, first);
    m_damageLast = std::max(m_damageLast, last);
}

int TerminalEmulator::onDamage(VTermRect rect, void *user)
{
    static_cast<TerminalEmulator *>(user)->damageRows(rect.start_row, rect.end_row - 1);
    return 1;
}

int TerminalEmulator::onMoveCursor(VTermPos pos, VTermPos oldPos, int visible, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    self->damageRows(std::min(pos.row, oldPos.row), std::max(pos.row, oldPos.row));
    self->m_cursor = QPoint(pos.col, pos.row);
    self->m_cursorVisible = visible != 0;
    return 1;
}

int TerminalEmulator::onSetTermProp(VTermProp prop, VTermValue *value, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        self->m_cursorVisible = value->boolean != 0;
        self->damageRows(self->m_cursor.y(), self->m_cursor.y());
        break;
    case VTERM_PROP_CURSORSHAPE:
        self->m_cursorShape = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE ? CursorShape::Underline
                              : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                                  : CursorShape::Block;
        self->damageRows(self->m_cursor.y(), self->m_cursor.y());
        break;
    case VTERM_PROP_ALTSCREEN:
        self->m_alternateScreen = value->boolean != 0;
        self->damageRows(0, self->m_size.height() - 1);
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

int TerminalEmulator::onPushLine(int cols, const VTermScreenCell *cells, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    // Trailing empty cells are not kept, so only the cells before them are converted.
    int used = cols;
    while (used > 0 && cells[used - 1].chars[0] == 0 && !cells[used - 1].attrs.reverse &&
           VTERM_COLOR_IS_DEFAULT_BG(&cells[used - 1].bg))
        --used;
    self->m_pushBuffer.resize(static_cast<size_t>(used));
    for (int column = 0; column < used; ++column)
        self->m_pushBuffer[static_cast<size_t>(column)] = self->compactCell(cells[column]);
    if (self->m_scrollback.size() == self->m_scrollback.capacity())
        ++self->m_droppedLines;
    self->m_scrollback.push(self->m_pushBuffer.data(), used);
    ++self->m_pushedLines;
    return 1;
}

int TerminalEmulator::onPopLine(int cols, VTermScreenCell *cells, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    if (self->m_scrollback.size() == 0)
        return 0;
    const std::vector<TerminalCell> line = self->m_scrollback.popNewest();
    for (int column = 0; column < cols; ++column) {
        const size_t index = static_cast<size_t>(column);
        cells[column] = self->expandedCell(index < line.size() ? line[index] : TerminalCell{});
    }
    return 1;
}

void TerminalEmulator::onOutput(const char *bytes, size_t length, void *user)
{
    emit static_cast<TerminalEmulator *>(user)->sendRequested(QByteArray(bytes, static_cast<qsizetype>(length)));
}
