# Records, their enumerations and derived values, and the backup records (QtCore only).
target_sources(tidewickcore PRIVATE
    models/AuthMode.cpp models/AuthMode.h
    models/BackupDocument.cpp models/BackupDocument.h
    models/Clock.cpp models/Clock.h
    models/ConnectionState.cpp models/ConnectionState.h
    models/Expected.h
    models/GroupDTO.cpp models/GroupDTO.h
    models/JsonFieldReader.cpp models/JsonFieldReader.h
    models/JsonFieldWriter.cpp models/JsonFieldWriter.h
    models/OptionalVariant.h
    models/RawValues.h
    models/Record.cpp models/Record.h
    models/RecordContext.h
    models/ProxyCommand.cpp models/ProxyCommand.h
    models/Server.cpp models/Server.h
    models/ServerDTO.cpp models/ServerDTO.h
    models/ServerEnvironment.cpp models/ServerEnvironment.h
    models/ServerGroup.cpp models/ServerGroup.h
    models/SessionEndReason.cpp models/SessionEndReason.h
    models/SessionRecord.cpp models/SessionRecord.h
    models/SessionRecordDTO.cpp models/SessionRecordDTO.h
    models/ShellWord.cpp models/ShellWord.h
    models/Tag.cpp models/Tag.h
    models/TagDTO.cpp models/TagDTO.h
    models/TildeExpansion.cpp models/TildeExpansion.h
)
