#pragma once
// Lists that say their selected entry. When the focus comes to a list, Qt announces the list
// ("Liste mit 56 Einträgen") but not which entry is selected, so a user who tabs to a list of
// choices would not hear the current choice. A list set up here repeats the focus announcement
// for its selected entry after Qt's own, as the list does itself when the selection moves.
class QListWidget;

namespace sonabel {

// Tells the screen reader the selected entry of `liste` as the focused object (in a list of
// several choices, the current entry, chosen or not); nothing when the list has no focus, no
// such entry, or no screen reader listens.
void ListeneintragAnsagen(QListWidget* liste);

// From now on `liste` says its selected entry whenever it gets the focus, after what the
// window's own focus handlers chose. Setting a list up twice is harmless.
void ListeSagtAuswahl(QListWidget* liste);

} // namespace sonabel
