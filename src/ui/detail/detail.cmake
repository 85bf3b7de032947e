# The server detail, its empty states, the session history and the Markdown notes view.
pkg_check_modules(MD4C REQUIRED IMPORTED_TARGET md4c)

target_sources(tidewickcore PRIVATE
    ui/detail/DetailActions.cpp ui/detail/DetailActions.h
    ui/detail/DetailFormat.cpp ui/detail/DetailFormat.h
    ui/detail/JumpRoute.cpp ui/detail/JumpRoute.h
    ui/detail/MarkdownBlock.h
    ui/detail/MarkdownBlockParser.cpp ui/detail/MarkdownBlockParser.h
    ui/detail/MarkdownInline.cpp ui/detail/MarkdownInline.h
    ui/detail/MarkdownRow.h
    ui/detail/MarkdownRowModel.cpp ui/detail/MarkdownRowModel.h
    ui/detail/MarkdownRows.cpp ui/detail/MarkdownRows.h
    ui/detail/ServerDetailModel.cpp ui/detail/ServerDetailModel.h
)
target_link_libraries(tidewickcore PUBLIC PkgConfig::MD4C)

list(APPEND TIDEWICK_QML_FILES
    ui/detail/DetailCard.qml
    ui/detail/DetailPane.qml
    ui/detail/EmptyDetail.qml
    ui/detail/MarkdownRowView.qml
    ui/detail/MarkdownView.qml
    ui/detail/NoteReaderSheet.qml
    ui/detail/SepDot.qml
    ui/detail/ServerDetail.qml
    ui/detail/SessionRecordsSheet.qml
)
