#pragma once
// Work of the start-up that can begin before the main window is built.

namespace StartAhead {

// Queues the embedded server's start on the database thread with the character set of the user settings
// file, so that it runs while the window is built; the start-up sequence waits for it where it starts the
// server. Nothing is queued when the language file is missing (the program then ends before the server).
// The password check of the remembered login on the embedded database begins before the start from the rows
// known then (a new database's from the package, an existing one's from the copy its last login kept); after a
// clean stop the rows read right after the start keep it, or a check of their own follows.
void beginServer();

} // namespace StartAhead
