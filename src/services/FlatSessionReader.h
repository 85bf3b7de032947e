#pragma once

#include "models/SessionRecordDTO.h"

#include <QByteArrayView>

#include <optional>

// The quick way through the bulk of a large backup: a session record written the plain way (one
// flat object of ASCII strings without escapes, integers and nulls, each key once) is read
// straight from its bytes, with the same converters as SessionRecordDTO::fromJson. Anything else
// (escapes, other text, nested values, repeated keys, a value of an unexpected type) yields
// nothing, and the caller reads the record the general way, which decides on it exactly as before.
namespace FlatSessionReader {

std::optional<SessionRecordDTO> read(QByteArrayView record);

} // namespace FlatSessionReader
