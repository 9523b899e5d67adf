// kelvarin --complete-books: the paths of the reading log's books, one a
// line, for the shells' completion of --history FILE. Quick and read-only:
// a missing log, or one that cannot be read, gives no line and no message,
// and nothing is made or upgraded.
#pragma once

// Writes the names; gives the exit code, always 0.
int PrintBookNames(bool stateOn);
