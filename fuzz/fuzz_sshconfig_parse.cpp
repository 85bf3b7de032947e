// Any text given to the ~/.ssh/config parser yields entries that name one machine each, with a
// port ssh accepts, never a crash.

#include "SSHConfigImporter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const SSHConfigImporter::ParsedHost &host : SSHConfigImporter::parse(text)) {
        const bool pattern = host.alias.contains(u'*') || host.alias.contains(u'?');
        if (host.alias.isEmpty() || pattern || host.host.isEmpty() || host.port < 1 || host.port > 65535)
            std::abort();
    }
    return 0;
}
