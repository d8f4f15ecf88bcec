// The warning the program's start shows about its settings store: a damaged file kept aside
// (naming the copy), a store that can be read but whose changes cannot be kept, or one that
// cannot be used at all. The store finds these when it opens its file (SettingsStore.h).
//
// Thread contract: window thread, once the main window exists.
#pragma once

namespace wirbelix {

// Shows what opening the store found since the last call in one message box titled "Warnung";
// nothing when it found nothing (or there is no window system). Each warning is shown once.
void ShowSettingsWarning();

}  // namespace wirbelix
