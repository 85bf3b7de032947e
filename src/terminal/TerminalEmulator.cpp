/*
 * Connects a libvterm instance to a TerminalScreen with scrollback. Bytes from the program become
 * rows of TerminalCell, and keys, mouse events, pastes and query answers leave as bytes through
 * sendRequested. feed() first runs the bytes through TerminalStreamRewriter, then splits the
 * result. Direct parts (plain text runs and plain SGR sequences) are applied here to the screen
 * and to a compact pen; everything else reaches libvterm through write() in bounded slices.
 * libvterm's state callbacks, given this object as their user pointer, keep the same pen, cursor
 * and screen up to date, so both paths must leave the pen alike. That is why SGR bytes applied
 * here are kept in m_deferredStyle and written to libvterm before it next reads an escape
 * sequence.
 */
#include "terminal/TerminalEmulator.h"

#include "terminal/TerminalKeyboard.h"
#include "terminal/TerminalText.h"
#include "terminal/TerminalTheme.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// The most handed to libvterm at once (see feed()).
constexpr qsizetype MaxWrite = 256 * 1024;

// Only red, green and blue are passed on; alpha is dropped. Used for the theme's default colours
// and the 16 palette entries.
VTermColor vtermColor(const QColor &color)
{
    VTermColor result;
    vterm_color_rgb(&result, static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                    static_cast<uint8_t>(color.blue()));
    return result;
}

// xterm's form of a colour in answers to queries: rgb:RRRR/GGGG/BBBB.
QByteArray xtermColour(const QColor &color)
{
    // Widens 8 bits to 16 by multiplying by 0x101, so 0x12 becomes "1212", 0 becomes "0000" and
    // 255 becomes "ffff" (lowercase, padded to four digits).
    const auto component = [](int value) {
        return QByteArray::number(value * 0x101, 16).rightJustified(4, '0');
    };
    return "rgb:" + component(color.red()) + '/' + component(color.green()) + '/' + component(color.blue());
}

// Takes its own copy and removes every start and end marker, wherever it stands in the text.
QByteArray withoutPasteMarkers(QByteArray text)
{
    // A pasted end marker would let the rest of the clipboard run as typed commands.
    text.replace("\x1b[200~", "");
    text.replace("\x1b[201~", "");
    return text;
}

} // namespace

// m_screen is built on m_scrollback, so m_scrollback must already be constructed by then. Both
// sizes are clamped to at least one cell, as in resize().
TerminalEmulator::TerminalEmulator(QSize cells, int scrollbackCapacity, QObject *parent)
    : QObject(parent), m_scrollback(scrollbackCapacity),
      m_screen(QSize(std::max(1, cells.width()), std::max(1, cells.height())), m_scrollback)
{
    // One static table serves every instance; the instance is found from the user pointer. Its
    // entries must follow the field order of VTermStateCallbacks.
    static const VTermStateCallbacks callbacks = {
        &TerminalEmulator::onPutGlyph,   &TerminalEmulator::onMoveCursor,  &TerminalEmulator::onScrollRect,
        &TerminalEmulator::onMoveRect,   &TerminalEmulator::onErase,       &TerminalEmulator::onInitPen,
        &TerminalEmulator::onSetPenAttr, &TerminalEmulator::onSetTermProp, &TerminalEmulator::onBell,
        &TerminalEmulator::onResize,     &TerminalEmulator::onSetLineInfo,
    };

    // libvterm takes rows before columns, here and in vterm_set_size.
    m_vterm = vterm_new(size().height(), size().width());
    vterm_set_utf8(m_vterm, 1);
    // Everything libvterm generates (encoded keys, mouse reports, paste markers, its own replies)
    // comes back through onOutput as sendRequested.
    vterm_output_set_callback(m_vterm, &TerminalEmulator::onOutput, this);
    m_state = vterm_obtain_state(m_vterm);
    vterm_state_set_callbacks(m_state, &callbacks, this);
    // Only the CSI and OSC slots are set. libvterm calls them for sequences its state does not
    // handle itself.
    static const VTermParserCallbacks fallbacks = {
        nullptr, nullptr, nullptr, &TerminalEmulator::onCsi, &TerminalEmulator::onOsc, nullptr, nullptr};
    vterm_state_set_unrecognised_fallbacks(m_state, &fallbacks, this);

    // The theme's defaults and the first 16 palette colours are set before the reset below, so the
    // reset already uses them.
    const VTermColor foreground = vtermColor(TerminalTheme::viewForeground());
    const VTermColor background = vtermColor(TerminalTheme::viewBackground());
    vterm_state_set_default_colors(m_state, &foreground, &background);
    const auto &palette = TerminalTheme::ansiPalette();
    for (int index = 0; index < 16; ++index) {
        const VTermColor color = vtermColor(palette[static_cast<size_t>(index)]);
        vterm_state_set_palette_color(m_state, index, &color);
    }
    // The hard reset fires the pen, erase and cursor callbacks, which record damage;
    // takeDamagedRows then drops that damage, so a new emulator starts with nothing marked for
    // redraw.
    vterm_state_reset(m_state, 1);
    m_screen.takeDamagedRows();
}

TerminalEmulator::~TerminalEmulator()
{
    // The state obtained from m_vterm belongs to it and is freed with it.
    vterm_free(m_vterm);
}

void TerminalEmulator::resize(QSize cells)
{
    // A resize to the current size does nothing. Otherwise libvterm calls onResize, which resizes
    // m_screen and moves the cursor.
    const QSize size(std::max(1, cells.width()), std::max(1, cells.height()));
    if (size != m_screen.size())
        vterm_set_size(m_vterm, size.height(), size.width()); // calls onResize
}

void TerminalEmulator::feed(QByteArrayView bytes)
{
    m_rewritten.truncate(0); // keeps its buffer for the next chunk
    m_rewriter.rewrite(bytes, m_rewritten);
    // Consumed by answerColourQuery, one entry per colour query in this chunk, in order.
    m_queryTerminators = m_rewriter.takeQueryTerminators();
    // The scrollback is erased where the program asked, between the lines before and after; plain
    // text runs go to the screen here, and plain SGR sequences to the pen.
    const QList<qsizetype> erasures = m_rewriter.takeScrollbackErasures();
    // Each part's offset and length index into m_rewritten, so they hold only until the next
    // feed().
    const std::vector<TerminalStreamRewriter::DirectPart> &parts = m_rewriter.takeDirectParts();
    const QByteArrayView output(m_rewritten);
    bool cleared = false;
    qsizetype done = 0;
    auto erasure = erasures.begin();
    // For each erasure at or before offset, libvterm first reads the bytes before it, so lines
    // they scroll out land in scrollback before it is cleared. Example: erasure at 100 and a part
    // at 150: bytes 0–100 are written, scrollback is cleared, done becomes 100, and the next write
    // covers 100–150.
    const auto eraseUpTo = [&](qsizetype offset) {
        for (; erasure != erasures.end() && *erasure <= offset; ++erasure) {
            write(output.sliced(done, *erasure - done));
            m_scrollback.clear();
            cleared = true;
            done = *erasure;
        }
    };
    static const std::vector<TerminalStreamRewriter::DirectPart> none;
    // With m_libvtermOnly set the loop sees no parts, and the whole chunk reaches libvterm, broken
    // only at erasures.
    for (const TerminalStreamRewriter::DirectPart &part : m_libvtermOnly ? none : parts) {
        const QByteArrayView bytes = output.sliced(part.offset, part.length);
        std::optional<Style> style;
        if (part.kind == TerminalStreamRewriter::DirectPart::Kind::Style) {
            // libvterm reads it, in one write with what comes before and after, when it holds
            // anything else or may come between a character and its combining mark.
            const qsizetype after = part.offset + part.length;
            style = parseStyle(bytes);
            // A skipped style leaves done where it was, so its bytes join the next libvterm write.
            // It is skipped when libvterm must parse it, when it ends the chunk, or when a
            // non-ASCII byte follows that plainCharacter does not take as a plain character.
            if (!style || after == output.size() ||
                (static_cast<unsigned char>(output[after]) >= 0x80 &&
                 TerminalText::plainCharacter(output.data() + after, output.data() + output.size()).bytes ==
                     0))
                continue;
        }
        // Erasures before this part come first, so the scrollback is cleared at the same point in
        // the stream as before.
        eraseUpTo(part.offset);
        write(output.sliced(done, part.offset - done));
        if (style) {
            applyStyle(*style, bytes);
            done = part.offset + part.length;
        } else {
            // writeText reports how many bytes it handled. The rest of the run is not marked done,
            // so it reaches libvterm in one write with whatever follows it.
            done = part.offset + writeText(part, bytes);
        }
    }
    eraseUpTo(output.size());
    write(output.sliced(done));
    if (cleared)
        emit scrollbackCleared();
    // scrolledUp is emitted once per feed with the counts TerminalScreen gathered, not once per
    // line.
    const auto [lines, dropped] = m_screen.takeScrolledLines();
    if (lines > 0)
        emit scrolledUp(lines, dropped);
}

void TerminalEmulator::write(QByteArrayView bytes)
{
    // libvterm decodes a write's text on the stack, four bytes per byte: a write of 2 MB overflows
    // the main thread's 8 MB. Larger output goes in slices cut after a line feed, which is never
    // part of a character or a control sequence (or, without one, at the start of a character).
    if (!m_deferredStyle.isEmpty() && bytes.contains('\x1b'))
        writeDeferredStyle();
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    // Example: 600 KB of output. The cut is the last line feed between 128 KB and 256 KB. Without
    // one, it starts at 256 KB and steps back over UTF-8 continuation bytes (10xxxxxx) to a lead
    // byte.
    while (left > MaxWrite) {
        qsizetype cut = MaxWrite;
        while (cut > MaxWrite / 2 && data[cut - 1] != '\n')
            --cut;
        if (data[cut - 1] != '\n') {
            cut = MaxWrite;
            // data[MaxWrite] is in range because left exceeds MaxWrite inside this loop.
            while (cut > 1 && (static_cast<unsigned char>(data[cut]) & 0xC0) == 0x80)
                --cut;
        }
        vterm_input_write(m_vterm, data, static_cast<size_t>(cut));
        data += cut;
        left -= cut;
    }
    if (left > 0)
        vterm_input_write(m_vterm, data, static_cast<size_t>(left));
}

// Skips write()'s slicing. The buffer holds at most 4096 bytes plus one sequence, since applyStyle
// flushes it once it grows past that.
void TerminalEmulator::writeDeferredStyle()
{
    // libvterm's callbacks set the pen to what it is already.
    const QByteArray style = std::exchange(m_deferredStyle, {});
    vterm_input_write(m_vterm, style.constData(), static_cast<size_t>(style.size()));
}

qsizetype TerminalEmulator::writeText(const TerminalStreamRewriter::DirectPart &run, QByteArrayView text)
{
    // Plain characters in the ASCII set, outside insert mode: those that libvterm would put one by
    // one from the cursor on are put here at once, and libvterm's cursor is moved past them. Those
    // that reach the last column still go through libvterm, which wraps to the next line, and so
    // does the last one of the run, with what follows it: libvterm adds a combining mark only to a
    // character of the same write.
    if (m_lineAttributes)
        return 0;
    const char *data = text.data();
    // last points at the final byte; for a non-ASCII run it is stepped back to the lead byte of
    // the final character. That character is therefore never put here.
    const char *last = data + text.size() - 1;
    const bool ascii = run.kind == TerminalStreamRewriter::DirectPart::Kind::AsciiText;
    while (!ascii && (static_cast<unsigned char>(*last) & 0xC0) == 0x80)
        --last;
    const int columns = size().width();
    while (data < last) {
        // The characters before the last one of the run that end before the last column.
        const TerminalScreen::Put put =
            m_screen.putText(m_cursor.y(), m_cursor.x(), data, last, columns - 1 - m_cursor.x(),
                             TerminalStreamRewriter::MinTextRun, ascii, m_pen);
        if (!put.put) {
            // Too few to be worth the cursor move (libvterm's cursor may also wait to wrap after a
            // wide character short of the edge): these and the one that reaches the edge.
            const char *fit = data + put.bytes;
            // The bytes that fit, plus the character after them (the one reaching the edge), go to
            // libvterm.
            const char *through = fit < last ? fit + TerminalText::plainCharacter(fit, last).bytes : fit;
            vterm_input_write(m_vterm, data, static_cast<size_t>(through - data));
            data = through;
            continue;
        }
        // CUF: CSI n C.
        char move[16] = "\x1b[";
        char *end = std::to_chars(move + 2, move + sizeof move - 1, put.width).ptr;
        *end++ = 'C';
        vterm_input_write(m_vterm, move, static_cast<size_t>(end - move));
        data += put.bytes;
    }
    // Counts bytes put here and bytes written to libvterm alike; the final character and what
    // follows it are left to the caller.
    return data - text.data();
}

std::optional<TerminalEmulator::Style> TerminalEmulator::parseStyle(QByteArrayView sequence)
{
    // The items as libvterm reads them: at most 16, a missing one -1.
    const QByteArrayView parameters = sequence.sliced(2, sequence.size() - 3);
    if (parameters.count(';') >= Style::MaxItems)
        return std::nullopt;
    Style style;
    long value = -1;
    for (const char c : parameters) {
        if (c == ';') {
            style.items[style.count++] = value;
            value = -1;
        } else {
            // Caps each item at 1000000 so long digit strings cannot overflow. An empty item stays
            // −1, so "38;5;" gives 38, 5, −1, which byte() rejects.
            value = std::min(std::max(value, 0L) * 10 + (c - '0'), 1000000L);
        }
    }
    style.items[style.count++] = value;
    const auto byte = [&](int at) {
        return at < style.count && style.items[at] >= 0 && style.items[at] <= 255;
    };
    for (int i = 0; i < style.count; ++i) {
        const long item = style.items[i];
        if (item == 38 || item == 48) {
            // 38;5;N or 38;2;R;G;B (and the same after 48).
            const long kind = i + 1 < style.count ? style.items[i + 1] : -1;
            if (kind == 5 && byte(i + 2))
                i += 2;
            else if (kind == 2 && byte(i + 2) && byte(i + 3) && byte(i + 4))
                i += 4;
            else
                return std::nullopt;
            continue;
        }
        // Any code outside this list returns nullopt, and libvterm handles the whole sequence. A
        // missing item (−1) counts, like 0, as a reset.
        const bool known = item <= 1 || item == 3 || item == 4 || item == 5 || item == 7 ||
                           (item >= 9 && item <= 25 && item != 20) || item == 27 || item == 29 ||
                           (item >= 30 && item <= 37) || item == 39 || (item >= 40 && item <= 47) ||
                           item == 49 || (item >= 90 && item <= 97) || (item >= 100 && item <= 107);
        if (!known)
            return std::nullopt;
    }
    return style;
}

// Applies the items to m_pen as libvterm's pen callbacks would, then queues the sequence for
// libvterm.
void TerminalEmulator::applyStyle(const Style &style, QByteArrayView sequence)
{
    const auto colour = [&](int at, bool foreground) {
        VTermColor color;
        // The cast keeps each value whole, because parseStyle accepted only 0–255 here.
        const auto value = [&](int offset) { return static_cast<uint8_t>(style.items[at + offset]); };
        if (style.items[at + 1] == 5)
            vterm_color_indexed(&color, value(2));
        else
            vterm_color_rgb(&color, value(2), value(3), value(4));
        return compactColor(color, foreground);
    };
    for (int i = 0; i < style.count; ++i) {
        const long item = style.items[i];
        // Covers both 0 and a missing item (−1), as in "\x1b[m".
        if (item <= 0) {
            resetPen();
        } else if (item == 1 || item == 22) {
            setPenFlag(TerminalCell::Bold, item == 1);
        } else if (item == 3 || item == 23) {
            setPenFlag(TerminalCell::Italic, item == 3);
        } else if (item == 4 || item == 21 || item == 24) {
            m_vtermUnderline = item == 4    ? VTERM_UNDERLINE_SINGLE
                               : item == 21 ? VTERM_UNDERLINE_DOUBLE
                                            : VTERM_UNDERLINE_OFF;
            updatePenUnderline();
        } else if (item == 7 || item == 27) {
            setPenFlag(TerminalCell::Reverse, item == 7);
        } else if (item == 9 || item == 29) {
            setPenFlag(TerminalCell::Strike, item == 9);
        } else if (item >= 10 && item <= 19) { // see TerminalStreamRewriter
            const int font = static_cast<int>(item) - 10;
            setPenFlag(TerminalCell::Dim, TerminalStreamRewriter::fontIsDim(font));
            setPenFlag(TerminalCell::Hidden, TerminalStreamRewriter::fontIsHidden(font));
            m_fontUnderline = TerminalStreamRewriter::fontUnderline(font);
            updatePenUnderline();
        } else if ((item >= 30 && item <= 37) || (item >= 90 && item <= 97)) {
            // 30–37 become palette 0–7 and 90–97 become 8–15; 91 gives 91 − 82 = 9. Backgrounds
            // 100–107 likewise give 8–15.
            m_penForeground =
                TerminalCell::PaletteColor | static_cast<uint32_t>(item >= 90 ? item - 82 : item - 30);
        } else if ((item >= 40 && item <= 47) || (item >= 100 && item <= 107)) {
            m_pen.background =
                TerminalCell::PaletteColor | static_cast<uint32_t>(item >= 100 ? item - 92 : item - 40);
        } else if (item == 39) {
            m_penForeground = TerminalCell::DefaultColor;
        } else if (item == 49) {
            m_pen.background = TerminalCell::DefaultColor;
        } else if (item == 38 || item == 48) {
            (item == 38 ? m_penForeground : m_pen.background) = colour(i, item == 38);
            // Skips the index or the three RGB items that parseStyle already checked.
            i += style.items[i + 1] == 5 ? 2 : 4;
        }
        // 5 and 25: blinking is not shown
    }
    // Recomputed once at the end, because bold and the colour may both have changed in this
    // sequence.
    updatePenForeground();
    // libvterm sees it later; after a reset, what came before does not matter to it.
    if (style.items[0] <= 0)
        m_deferredStyle.truncate(0);
    m_deferredStyle += sequence;
    if (m_deferredStyle.size() > 4096)
        writeDeferredStyle();
}

void TerminalEmulator::feedText(const QString &text)
{
    feed(text.toUtf8());
}

// Scrollback lines come first, then the screen rows. With 100 scrollback lines, index 100 is
// screen row 0. Short scrollback lines are padded with empty cells to the current width; longer
// ones are returned as stored.
TerminalLine TerminalEmulator::line(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    if (index >= m_scrollback.size())
        return m_screen.row(index - m_scrollback.size());
    TerminalLine line = m_scrollback.line(index);
    if (line.size() < size().width())
        line.cells.resize(static_cast<size_t>(size().width()));
    return line;
}

TerminalCell TerminalEmulator::screenCell(int row, int column) const
{
    // Outside the screen an empty cell is returned: codepoint 0 and default colours.
    if (row < 0 || row >= size().height() || column < 0 || column >= size().width())
        return {};
    return m_screen.row(row).cells[static_cast<size_t>(column)];
}

bool TerminalEmulator::pressKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Returns false for keys translate() does not handle, so the caller may use them otherwise.
    const auto stroke = TerminalKeyboard::translate(key, modifiers, text);
    if (!stroke)
        return false;
    // libvterm encodes these keys according to the modes the program set, and its bytes come back
    // through onOutput.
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
    // libvterm emits the paste markers through onOutput when the program asked for them. Since
    // markers and text go out on the same signal, their order is kept.
    vterm_keyboard_start_paste(m_vterm);
    emit sendRequested(bytes);
    vterm_keyboard_end_paste(m_vterm);
}

void TerminalEmulator::mouseMove(QPoint cell, Qt::KeyboardModifiers modifiers)
{
    // libvterm takes row before column.
    if (mouseReporting())
        vterm_mouse_move(m_vterm, cell.y(), cell.x(), TerminalKeyboard::modifiers(modifiers));
}

void TerminalEmulator::mouseButton(QPoint cell, int button, bool pressed, Qt::KeyboardModifiers modifiers)
{
    if (!mouseReporting())
        return;
    const VTermModifier mod = TerminalKeyboard::modifiers(modifiers);
    // The move comes first so the button report carries the cell of the click.
    vterm_mouse_move(m_vterm, cell.y(), cell.x(), mod);
    vterm_mouse_button(m_vterm, button, pressed, mod);
}

void TerminalEmulator::focusChanged(bool focused)
{
    if (focused)
        vterm_state_focus_in(m_state);
    else
        vterm_state_focus_out(m_state);
}

// Examples: indexed 3 gives PaletteColor|3; indexed 196 gives the theme's RGB for 196; RGB
// (255,128,0) gives RgbColor|0xFF8000. Whether a colour is the default is checked as foreground or
// background, as asked.
uint32_t TerminalEmulator::compactColor(VTermColor color, bool foreground) const
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color))
        return TerminalCell::DefaultColor;
    if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16)
        return TerminalCell::PaletteColor | color.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&color)) // libvterm's own cube and greys are not xterm's
        return TerminalCell::RgbColor | (TerminalTheme::paletteColor(color.indexed.idx).rgb() & 0xFFFFFF);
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

// Bold brightens palette colours 0–7 to 8–15 (bold red 1 becomes 9). m_penForeground keeps the
// unbrightened colour, so turning bold off restores it.
void TerminalEmulator::updatePenForeground()
{
    const uint32_t kind = m_penForeground & TerminalCell::ColorKindMask;
    const uint32_t index = m_penForeground & TerminalCell::ColorValueMask;
    m_pen.foreground = m_pen.has(TerminalCell::Bold) && kind == TerminalCell::PaletteColor && index < 8
                           ? m_penForeground + 8
                           : m_penForeground;
}

// Combines libvterm's underline with the font's style: a single underline under a Dotted font
// becomes DottedUnderline. Double and curly ignore the font.
void TerminalEmulator::updatePenUnderline()
{
    TerminalCell::Underline style = TerminalCell::NoUnderline;
    switch (m_vtermUnderline) {
    case VTERM_UNDERLINE_SINGLE:
        style = m_fontUnderline == TerminalStreamRewriter::Underline::Dotted ? TerminalCell::DottedUnderline
                : m_fontUnderline == TerminalStreamRewriter::Underline::Dashed
                    ? TerminalCell::DashedUnderline
                    : TerminalCell::SingleUnderline;
        break;
    case VTERM_UNDERLINE_DOUBLE:
        style = TerminalCell::DoubleUnderline;
        break;
    case VTERM_UNDERLINE_CURLY:
        style = TerminalCell::CurlyUnderline;
        break;
    default:
        break;
    }
    // Only the three underline bits are replaced.
    m_pen.glyph = (m_pen.glyph & ~TerminalCell::UnderlineMask) | style;
}

int TerminalEmulator::onPutGlyph(VTermGlyphInfo *info, VTermPos pos, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    // The cell takes m_pen, not libvterm's pen, which is why both paths must keep their pens
    // alike. Combining marks are counted until the first 0 or the per-cell limit.
    const TerminalCell cell{(self->m_pen.glyph & TerminalCell::FlagMask) |
                                (info->chars[0] & TerminalCell::CodepointMask),
                            self->m_pen.foreground, self->m_pen.background};
    int marks = 0;
    if (info->chars[1] != 0) {
        while (marks + 1 < VTERM_MAX_CHARS_PER_CELL && info->chars[marks + 1] != 0)
            ++marks;
    }
    self->m_screen.put(pos.row, pos.col, cell, info->width, info->chars + 1, marks);
    return 1;
}

int TerminalEmulator::onMoveCursor(VTermPos pos, VTermPos oldPos, int visible, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    // Every row between the old and new cursor rows is damaged, so both the old and the new cursor
    // are redrawn.
    self->m_screen.damage(std::min(pos.row, oldPos.row), std::max(pos.row, oldPos.row));
    self->m_cursor = QPoint(pos.col, pos.row);
    self->m_cursorVisible = visible != 0;
    self->m_screen.cursorMoved(self->m_cursor);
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
    // libvterm's rectangle ends are exclusive, so the height and width are end − start.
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

void TerminalEmulator::resetPen()
{
    m_pen = TerminalCell{};
    // Each field goes back to its default; the pen's bits are all cleared.
    m_penForeground = TerminalCell::DefaultColor;
    m_vtermUnderline = VTERM_UNDERLINE_OFF;
    m_fontUnderline = TerminalStreamRewriter::Underline::Other;
}

int TerminalEmulator::onInitPen(void *user)
{
    static_cast<TerminalEmulator *>(user)->resetPen();
    return 1;
}

// Handles sequences libvterm parsed itself, with the same effects applyStyle gives the same codes.
int TerminalEmulator::onSetPenAttr(VTermAttr attr, VTermValue *value, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    switch (attr) {
    case VTERM_ATTR_BOLD:
        self->setPenFlag(TerminalCell::Bold, value->boolean);
        self->updatePenForeground();
        break;
    case VTERM_ATTR_UNDERLINE:
        self->m_vtermUnderline = value->number;
        self->updatePenUnderline();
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
    case VTERM_ATTR_FONT: // see TerminalStreamRewriter
        self->setPenFlag(TerminalCell::Dim, TerminalStreamRewriter::fontIsDim(value->number));
        self->setPenFlag(TerminalCell::Hidden, TerminalStreamRewriter::fontIsHidden(value->number));
        self->m_fontUnderline = TerminalStreamRewriter::fontUnderline(value->number);
        self->updatePenUnderline();
        break;
    case VTERM_ATTR_FOREGROUND:
        self->m_penForeground = self->compactColor(value->color, true);
        self->updatePenForeground();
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
        // Only the cursor's row is redrawn for a change in cursor visibility or shape; a reverse
        // screen redraws all rows.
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
    case VTERM_PROP_REVERSE:
        self->m_reverseScreen = value->boolean != 0;
        self->m_screen.damage(0, self->size().height() - 1);
        break;
    case VTERM_PROP_MOUSE:
        // Kept as libvterm reports it; mouseMove and mouseButton send nothing while
        // mouseReporting() is false.
        self->m_mouseMode = value->number;
        break;
    default:
        // Titles, icon names and blinking change nothing here.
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
    // m_screen.resize returns where the cursor ends up. delta tells libvterm how far to move its
    // own cursor: from row 20 to row 15 adds −5.
    const QPoint moved = self->m_screen.resize(QSize(cols, rows), QPoint(cursor.col, cursor.row));
    delta->row += moved.y() - cursor.row;
    delta->col += moved.x() - cursor.col;
    return 1;
}

int TerminalEmulator::onSetLineInfo(int, const VTermLineInfo *newInfo, const VTermLineInfo *, void *user)
{
    // Double-width and double-height lines are drawn as normal ones, but they hold half as many
    // characters: once a program uses them, its text goes through libvterm alone.
    if (newInfo->doublewidth || newInfo->doubleheight)
        static_cast<TerminalEmulator *>(user)->m_lineAttributes = true;
    return 1;
}

void TerminalEmulator::onOutput(const char *bytes, size_t length, void *user)
{
    // Emitted at once, from inside libvterm's call.
    emit static_cast<TerminalEmulator *>(user)->sendRequested(
        QByteArray(bytes, static_cast<qsizetype>(length)));
}

int TerminalEmulator::onCsi(const char *leader, const long args[], int argCount, const char *intermediates,
                            char command, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    const QByteArrayView lead(leader ? leader : "");
    const bool plain = lead.isEmpty() && (!intermediates || !*intermediates);
    const long first = argCount > 0 ? CSI_ARG(args[0]) : CSI_ARG_MISSING;
    // Example with 80×24 cells of 9×18 pixels: 14 answers "\x1b[4;432;720t", 16 answers
    // "\x1b[6;18;9t", 18 answers "\x1b[8;24;80t". Other 't' requests are taken without an answer.
    if (plain && command == 't') {
        // Sizes, as xterm reports them: the text area and a cell in pixels, the text area in cells.
        const QSize cells = self->size();
        const QSize cell = self->m_cellPixels;
        if (first == 14)
            emit self->sendRequested("\x1b[4;" + QByteArray::number(cells.height() * cell.height()) + ';' +
                                     QByteArray::number(cells.width() * cell.width()) + 't');
        else if (first == 16)
            emit self->sendRequested("\x1b[6;" + QByteArray::number(cell.height()) + ';' +
                                     QByteArray::number(cell.width()) + 't');
        else if (first == 18)
            emit self->sendRequested("\x1b[8;" + QByteArray::number(cells.height()) + ';' +
                                     QByteArray::number(cells.width()) + 't');
        return 1;
    }
    if (lead == ">" && command == 'q' && (first == CSI_ARG_MISSING || first == 0)) {
        // XTVERSION: the terminal's name and version.
        emit self->sendRequested(QByteArrayLiteral("\x1bP>|Tidewick(" TIDEWICK_VERSION ")\x1b\\"));
        return 1;
    }
    // 0 leaves the sequence unrecognised to libvterm.
    return 0;
}

int TerminalEmulator::onOsc(const char *command, size_t length, void *user)
{
    auto *self = static_cast<TerminalEmulator *>(user);
    const QByteArrayView query(command, static_cast<qsizetype>(length));
    if (!TerminalStreamRewriter::isColourQuery(query))
        return 1; // others (clipboard requests among them) are refused with silence
    self->answerColourQuery(query);
    return 1;
}

void TerminalEmulator::answerColourQuery(QByteArrayView query)
{
    // Each answer ends the way its query did, with BEL or ST, taken in query order; BEL when none
    // is left.
    const bool bel = m_queryTerminators.isEmpty() ||
                     m_queryTerminators.takeFirst() == TerminalStreamRewriter::Terminator::Bel;
    const QByteArray end = bel ? QByteArray("\x07") : QByteArray("\x1b\\");
    const QList<QByteArray> items = query.toByteArray().split(';');
    QByteArray answer;
    if (items[0] == "4") {
        // "4;index;?" pairs, each answered on its own.
        for (qsizetype i = 1; i + 1 < items.size(); i += 2) {
            bool valid = false;
            const int index = items[i].toInt(&valid);
            if (valid && index >= 0 && index < 256 && items[i + 1] == "?")
                answer += "\x1b]4;" + items[i] + ';' + xtermColour(TerminalTheme::paletteColor(index)) + end;
        }
    } else {
        // "10;?", "11;?" and "12;?" (the cursor, drawn in the text's colour); "10;?;?" asks for the
        // following colours too.
        const int first = items[0].toInt();
        // "10;?;?" asks for 10 and 11; the bound stops a run at 12.
        for (qsizetype i = 1; i < items.size() && first + i - 1 <= 12; ++i) {
            if (items[i] != "?")
                continue;
            const int which = first + static_cast<int>(i) - 1;
            // Colour 11 is the background. A reverse screen swaps them, so 10 and 12 then report
            // the background and 11 the foreground.
            const bool foreground = (which != 11) != m_reverseScreen;
            const QColor colour =
                foreground ? TerminalTheme::viewForeground() : TerminalTheme::viewBackground();
            answer += "\x1b]" + QByteArray::number(which) + ';' + xtermColour(colour) + end;
        }
    }
    // Nothing is sent when no item asked for a colour.
    if (!answer.isEmpty())
        emit sendRequested(answer);
}
