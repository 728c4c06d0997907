// Gives a static library at least one translation unit when its own directory is still empty.
