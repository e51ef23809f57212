#pragma once
// Saved files kept beyond the run. On the desktop a file written is on the device already; a
// page in a browser keeps its files in the browser's storage (IndexedDB), which is written
// through from memory after each save, one copy at a time, the latest save last.

namespace cs {

// Called after each save: copies the saved files to where they outlast the run.
void persist_saved_files();

}  // namespace cs
