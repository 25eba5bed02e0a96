  // ---- The display's canvas: its place on the page, the page's pointer in
  // display pixels, and the pictures drawn on it.
  // The place: the largest whole factor of CSS pixels that fits (canvasSize
  // in the core); the zoom control multiplies it, the display then scrolling
  // inside its place.
  const Canvas = {
    place: document.getElementById('screen'),
    element: document.getElementById('display'),
    context: document.getElementById('display').getContext('2d', { alpha: false }),
    zoom: 1,
    // The canvas starts black (a context without alpha is opaque black), and
    // is cleared again only once something has been drawn on it.
    drawn: false,

    fit() {
      // The place's whole size, scroll bars included: a zoomed picture's
      // scroll bars do not shrink the picture.
      const { scale, width, height } = canvasSize(this.place.offsetWidth, this.place.offsetHeight);
      const style = this.element.style;
      style.width = (width * this.zoom) + 'px';
      style.height = (height * this.zoom) + 'px';
      this.element.dataset.scale = String(scale);
      this.element.dataset.zoom = String(this.zoom);
    },
    // The next zoom factor, 1 to 3 and round again; returns it.
    zoomIn() {
      this.zoom = this.zoom >= 3 ? 1 : this.zoom + 1;
      this.fit();
      return this.zoom;
    },

    // Page pixels to display pixels, at any scale and pixel density; outside
    // the picture the values run beyond 0..639, 0..479, and the driver confines.
    point(event) {
      const r = this.element.getBoundingClientRect();
      if (r.width <= 0 || r.height <= 0) return null;
      return [Math.floor((event.clientX - r.left) * DisplayWidth / r.width),
              Math.floor((event.clientY - r.top) * DisplayHeight / r.height)];
    },

    // Its first drawing costs more than any after (the browser makes its
    // pixels then): a black fill does it once the first question is on the
    // screen, not while the page opens nor at the display's first frame.
    fill() {
      this.context.fillStyle = '#000';
      this.context.fillRect(0, 0, DisplayWidth, DisplayHeight);
    },
    clear() {
      if (!this.drawn) return;
      this.fill();
      this.drawn = false;
    },
    draw(image, ...place) {
      this.context.putImageData(image, ...place);
      this.drawn = true;
    },
  };
  // The observer places it first in the page's first frame, once the page
  // is laid out: placing it here would have the browser lay the page out
  // before the program has even been fetched.
  new ResizeObserver(() => Canvas.fit()).observe(Canvas.place);
  window.addEventListener('resize', () => Canvas.fit());
