// Anchors the resource library; the compiled-in files come from the .qrc files beside it.
