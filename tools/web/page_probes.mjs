// Expressions evaluated in the demo's page, shared by the page check, the frame-rate
// measurement and the browser tests.

// Any lit pixel on the canvas: the demo clears to its background only where nothing is drawn,
// and the canvas is black before the first frame.
export const firstFrameProbe = `(() => {
  const c = document.getElementById('canvas');
  if (!c || !c.width || !c.height) return false;
  const ctx = c.getContext('2d');
  if (!ctx) return false;
  const d = ctx.getImageData(0, 0, c.width, c.height).data;
  for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) return true;
  return false;
})()`;

// An init script that counts the frames the page shows: SDL's canvas driver puts each presented
// frame on the canvas with one putImageData call (cursors are drawn on canvases of their own). window.lumaveilFrames is the count so far.
export const frameCounter = `(() => {
  window.lumaveilFrames = 0;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (this.canvas.id === 'canvas') window.lumaveilFrames++;
    return put.apply(this, args);
  };
})();`;
