# Backups and the ~/.ssh/config import, and the command line that drives them without a window.
target_sources(tidewickcore PRIVATE
    models/BackupDocument.cpp models/BackupDocument.h
    models/GroupDTO.cpp models/GroupDTO.h
    models/JsonFieldReader.cpp models/JsonFieldReader.h
    models/JsonFieldWriter.cpp models/JsonFieldWriter.h
    models/ServerDTO.cpp models/ServerDTO.h
    models/SessionRecordDTO.cpp models/SessionRecordDTO.h
    models/TagDTO.cpp models/TagDTO.h

    app/CommandLine.cpp app/CommandLine.h

    services/BackupService.cpp services/BackupService.h
    services/SSHConfigImporter.cpp services/SSHConfigImporter.h
)

target_include_directories(tidewickcore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/services)
