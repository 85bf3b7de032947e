# The server detail and the Markdown notes view: blocks split line by line, inline styling by md4c.
pkg_check_modules(MD4C REQUIRED IMPORTED_TARGET md4c)

target_sources(tidewickcore PRIVATE
    ui/detail/MarkdownBlock.h
    ui/detail/MarkdownBlockParser.cpp ui/detail/MarkdownBlockParser.h
    ui/detail/MarkdownInline.cpp ui/detail/MarkdownInline.h
)
target_include_directories(tidewickcore PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tidewickcore PUBLIC PkgConfig::MD4C)

list(APPEND TIDEWICK_QML_FILES ui/detail/DetailPane.qml)
