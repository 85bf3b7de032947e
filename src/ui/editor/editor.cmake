# The server editor sheet and the form, checks and save behind it.
target_sources(tidewickcore PRIVATE
    ui/editor/EditorRules.cpp ui/editor/EditorRules.h
    ui/editor/FormSnapshot.h
    ui/editor/JumpServerChoices.cpp ui/editor/JumpServerChoices.h
    ui/editor/ServerForm.cpp ui/editor/ServerForm.h
    ui/editor/ServerSave.cpp ui/editor/ServerSave.h
)

list(APPEND TIDEWICK_QML_FILES
    ui/editor/EditorField.qml
    ui/editor/EditorSection.qml
    ui/editor/EditorTextField.qml
    ui/editor/ExpiryPicker.qml
    ui/editor/JumpServerPicker.qml
    ui/editor/SegmentedPicker.qml
    ui/editor/ServerEditor.qml
    ui/editor/TagChip.qml
)
