// JavaScript the page's program links: helpers that SDL's browser code calls by name, kept in
// the build by naming them as this function's dependencies (web_main.cpp calls it once).
mergeInto(LibraryManager.library, {
  cs_web_keep_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  cs_web_keep_helpers: function () {},
});
