#pragma once
// Work of the start-up that can begin before the main window is built.

namespace StartAhead {

// Queues the embedded server's start on the database thread with the character set of the user settings
// file, so that it runs while the window is built; the start-up sequence waits for it where it starts the
// server. Nothing is queued when the language file is missing (the program then ends before the server).
// After a clean stop the password check of the remembered login on the embedded database follows the start.
void beginServer();

} // namespace StartAhead
