// Runs before the demo's main: content/ is the working directory, as on Linux, and the
// LUMAVEIL_* settings come from the page's query string (?LUMAVEIL_FRAME_MS=16&...). The page
// has no DISPLAY, on which the platform would choose SDL's offscreen driver: the canvas is the
// display (SDL_VIDEODRIVER=offscreen in the query string still runs it headless).
//
// `file:PATH=URL` in the query string puts the file at URL (any URL fetch takes, data: ones too)
// at PATH in the page's file system before main starts, over a packed file of that name;
// `file:PATH=` (no URL) removes PATH. A relative PATH is relative to /content. So a run can be
// given an input script (LUMAVEIL_SCRIPT) or content of its own, as a native run is given files.
var pageFiles = [];  // {path, url, data}
new URLSearchParams(location.search).forEach(function (value, name) {
  if (name.indexOf('file:') === 0 && name.length > 5) pageFiles.push({ path: name.slice(5), url: value, data: null });
});

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // The packed files arrive later; preRun callbacks run last-pushed first, so the folder may
  // not be there yet. createPath makes it if not.
  FS.createPath('/', 'content', true, true);
  FS.chdir('/content');
  ENV['SDL_VIDEODRIVER'] = 'emscripten';
  var params = new URLSearchParams(location.search);
  params.forEach(function (value, name) {
    if (name.indexOf('LUMAVEIL_') === 0 || name === 'SDL_VIDEODRIVER') ENV[name] = value;
  });
  pageFiles.forEach(function (file) {
    if (!file.url) return;
    var dependency = 'file:' + file.path;
    addRunDependency(dependency);
    fetch(file.url).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function (bytes) {
      file.data = new Uint8Array(bytes);
      removeRunDependency(dependency);
    }, function (error) {
      abort('cannot fetch ' + file.url + ' for ' + file.path + ': ' + error.message);
    });
  });
});

// After the packed files (a run dependency of their own) and before main.
Module['onRuntimeInitialized'] = function () {
  pageFiles.forEach(function (file) {
    var path = file.path.charAt(0) === '/' ? file.path : '/content/' + file.path;
    if (file.data) {
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')) || '/');
      FS.writeFile(path, file.data);
    } else if (FS.analyzePath(path).exists) {
      FS.unlink(path);
    }
  });
};
