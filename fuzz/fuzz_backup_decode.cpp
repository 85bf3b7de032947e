// Any bytes given to the backup reader end in a document or one of its three errors, never a
// crash; and a document it accepts is one it writes back and reads again unchanged.

#include "services/BackupService.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto document = BackupService::decode(bytes);
    if (!document)
        return 0;
    const auto again = BackupService::decode(BackupService::encode(*document));
    if (!again || !(*again == *document))
        std::abort();
    return 0;
}
