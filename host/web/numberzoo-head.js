//# allFunctionsCalledOnLoad
// Put before everything else in numberzoo.js (--extern-pre-js). The comment
// above asks the browser to compile every function of the file while it
// downloads, on its own threads: nearly all of emscripten's runtime and our
// glue runs during the start anyway, and compiled one by one on first call
// they cost the page's thread about a tenth of a second on a slow tablet.
// Browsers that do not know the comment ignore it.
