#pragma once

class QModelIndex;
class TBookView;

// What screen readers learn about the book grid: a list of the books, each named by its title,
// with a progress bar (named by the title, valued in percent) while the book is downloaded or
// copied, and after the books the open infocard, named by the book's title, with its texts and
// controls. Installs itself once per process; GUI thread.
void installAccessibleBookView();

// Tells screen readers that the progress of index's book changed.
void announceBookProgress(TBookView *view, const QModelIndex &index);
