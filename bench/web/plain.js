// The fastest faithful plain WebGL program for a frame of quads, the drawing benchmark's
// reference: no engine, just the frame the peak page describes (ro_bench_frame_json) drawn with
// the same texels (the game's images decoded as its page decodes them, its labels drawn as its
// page draws them), the same shader arithmetic and the same blending as the game's renderer, so
// that it draws the same picture.
//
// Everything that can be done once is: quads that cannot show (off the canvas, or transparent)
// are left out, the rest go into one static vertex buffer (4 vertices a quad: position, texture
// coordinate, tint as bytes) and one index buffer, uploaded once, and the textures are made. A
// frame is then a clear and a few draw calls. Two layouts of the textures:
//   batches  one texture an image or label: one draw call per run of one texture
//   atlas    every image and label in one texture, each with a one-texel border that repeats its
//            edge (what clamping to the edge samples): one draw call per run of one blend
// Quads of opaque images at full opacity are drawn unblended in both.
(function () {
  'use strict';
  const canvas = document.getElementById('game');
  // The game page's context, as it asks for it.
  const gl = canvas.getContext('webgl', {alpha: false, antialias: false, preserveDrawingBuffer: true});
  const W = 800, H = 480;
  const STRIDE = 20;  // x, y, u, v as floats, r g b a as bytes
  let runs = [];

  function program() {
    const vs = 'attribute vec2 p;attribute vec2 t;attribute vec4 c;uniform vec2 s;' +
      'varying vec2 vt;varying vec4 vc;' +
      'void main(){gl_Position=vec4(p.x/s.x*2.0-1.0,p.y/s.y*2.0-1.0,0.0,1.0);vt=t;vc=c;}';
    // High precision where the device has it: half floats resolve no finer than about a texel
    // near the far edge of a 2048-texel atlas page.
    const fs =
      '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
      'uniform sampler2D tex;varying vec2 vt;varying vec4 vc;' +
      'void main(){gl_FragColor=texture2D(tex,vt)*vc;}';
    const p = gl.createProgram();
    for (const [kind, text] of [[gl.VERTEX_SHADER, vs], [gl.FRAGMENT_SHADER, fs]]) {
      const s = gl.createShader(kind);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      gl.attachShader(p, s);
    }
    gl.linkProgram(p);
    return p;
  }

  function texture(w, h, source) {
    const t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    if (source && !(source instanceof Uint8Array)) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
    } else {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, source || null);
    }
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return t;
  }

  function place(source, x, y) {
    if (source.pixels) {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, source.w, source.h, gl.RGBA, gl.UNSIGNED_BYTE,
                       source.pixels);
    } else {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, gl.RGBA, gl.UNSIGNED_BYTE, source.element);
    }
  }

  async function image(path) {
    const response = await fetch('assets/' + path);
    if (!response.ok) throw new Error(path + ': ' + response.status);
    return createImageBitmap(await response.blob(),
      {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
  }

  // A label as the game's page draws it (engine/web/js/ro_web.js), at the canvas's pixel scale.
  function label(style) {
    const c = document.createElement('canvas');
    c.width = Math.ceil(style.width);
    c.height = Math.ceil(style.height);
    const g = c.getContext('2d');
    const px = Math.max(1, Math.round(style.size));
    g.font = px + 'px "Ponderosa"';
    g.textBaseline = 'alphabetic';
    const ascent = g.measureText(style.text).fontBoundingBoxAscent || px * 0.8;
    const x = style.outline, y = style.outline + ascent;
    if (style.outline > 0) {
      g.lineJoin = 'round';
      g.lineWidth = 2 * style.outline;
      g.strokeStyle = '#000';
      g.strokeText(style.text, x, y);
    }
    g.fillStyle = '#fff';
    g.fillText(style.text, x, y);
    return c;
  }

  function opaque(bitmap) {
    const c = document.createElement('canvas');
    c.width = bitmap.width;
    c.height = bitmap.height;
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    for (let i = 3; i < d.length; i += 4) if (d[i] !== 255) return false;
    return true;
  }

  function shows(q) {
    if (q.color[3] === 0) return false;
    const xs = [0, 2, 4, 6].map((i) => q.corners[i]), ys = [1, 3, 5, 7].map((i) => q.corners[i]);
    return Math.max(...xs) >= 0 && Math.min(...xs) <= W && Math.max(...ys) >= 0 && Math.min(...ys) <= H;
  }

  // The texel sources of a frame, one for each image and label, in order of first use.
  async function sourcesOf(frame) {
    const fonts = new Set(frame.quads.filter((q) => q.text).map((q) => q.text.font));
    for (const font of fonts) {
      const bytes = await (await fetch('assets/' + font)).arrayBuffer();
      document.fonts.add(await new FontFace('Ponderosa', bytes).load());
    }
    const white = {w: 1, h: 1, pixels: new Uint8Array([255, 255, 255, 255]), opaque: true};
    const sources = new Map();
    const of = new Map();  // quad → source
    for (const q of frame.quads) {
      let key = null;
      if (q.image) key = 'image ' + q.image;
      else if (q.text && q.text.width > 0 && q.text.height > 0) key = 'text ' + JSON.stringify(q.text);
      if (key === null) {
        of.set(q, white);
        continue;
      }
      if (!sources.has(key)) {
        if (q.image) {
          const bitmap = await image(q.image);
          sources.set(key, {w: bitmap.width, h: bitmap.height, element: bitmap, opaque: opaque(bitmap)});
        } else {
          const c = label(q.text);
          sources.set(key, {w: c.width, h: c.height, element: c, opaque: false});
        }
      }
      of.set(q, sources.get(key));
    }
    return {all: [white, ...sources.values()], of};
  }

  // Gives each source a texture and its rectangle in it (texture coordinates 0–1).
  function batchTextures(sources) {
    for (const s of sources) {
      s.texture = texture(s.w, s.h, s.pixels || s.element);
      s.rect = [0, 0, 1, 1];
    }
  }

  // Shelves of one texture, tallest first, each source framed by a texel of its own edge: its
  // texels laid one texel off in each of the eight directions first, then in place.
  function atlasTextures(sources) {
    const limit = Math.min(4096, gl.getParameter(gl.MAX_TEXTURE_SIZE));
    const width = Math.min(limit, Math.max(1024, ...sources.map((s) => s.w + 2)));
    const order = [...sources].sort((a, b) => b.h - a.h);
    let x = 0, y = 0, shelf = 0;
    for (const s of order) {
      if (x + s.w + 2 > width) {
        x = 0;
        y += shelf;
        shelf = 0;
      }
      s.at = [x + 1, y + 1];
      x += s.w + 2;
      shelf = Math.max(shelf, s.h + 2);
    }
    const height = y + shelf;
    if (height > limit) throw new Error(`the atlas needs ${width} × ${height} texels`);
    const atlas = texture(width, height, null);
    for (const s of sources) {
      for (const [dx, dy] of [[-1, -1], [0, -1], [1, -1], [-1, 0], [1, 0], [-1, 1], [0, 1], [1, 1], [0, 0]]) {
        place(s, s.at[0] + dx, s.at[1] + dy);
      }
      s.texture = atlas;
      s.rect = [s.at[0] / width, s.at[1] / height, (s.at[0] + s.w) / width, (s.at[1] + s.h) / height];
    }
    return {width, height};
  }

  // Makes everything a frame needs from the peak page's description of it.
  async function setUp(frame, layout) {
    const sources = await sourcesOf(frame);
    const atlas = layout === 'atlas' ? atlasTextures(sources.all) : (batchTextures(sources.all), null);

    const shown = frame.quads.filter(shows);
    const vertices = new ArrayBuffer(shown.length * 4 * STRIDE);
    const floats = new Float32Array(vertices), bytes = new Uint8Array(vertices);
    const indices = new Uint16Array(shown.length * 6);
    runs = [];
    shown.forEach((q, n) => {
      const s = sources.of.get(q);
      const blend = !(s.opaque && q.color[3] === 255);
      const last = runs[runs.length - 1];
      if (!last || last.texture !== s.texture || last.blend !== blend) {
        runs.push({texture: s.texture, first: n * 6, count: 0, blend});
      }
      runs[runs.length - 1].count += 6;
      // Corners counter-clockwise from the content's origin; the image's top row at v = 0.
      const [u0, v0, u1, v1] = s.rect;
      const u = [u0, u1, u1, u0], v = q.flipY ? [v0, v0, v1, v1] : [v1, v1, v0, v0];
      for (let c = 0; c < 4; ++c) {
        const at = (n * 4 + c) * STRIDE;
        floats.set([q.corners[2 * c], q.corners[2 * c + 1], u[c], v[c]], at / 4);
        bytes.set(q.color, at + 16);
      }
      indices.set([0, 1, 2, 0, 2, 3].map((i) => n * 4 + i), n * 6);
    });

    const p = program();
    gl.useProgram(p);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, vertices, gl.STATIC_DRAW);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
    const attribute = (name, size, type, normalized, offset) => {
      const at = gl.getAttribLocation(p, name);
      gl.enableVertexAttribArray(at);
      gl.vertexAttribPointer(at, size, type, normalized, STRIDE, offset);
    };
    attribute('p', 2, gl.FLOAT, false, 0);
    attribute('t', 2, gl.FLOAT, false, 8);
    attribute('c', 4, gl.UNSIGNED_BYTE, true, 16);
    gl.uniform2f(gl.getUniformLocation(p, 's'), W, H);
    gl.activeTexture(gl.TEXTURE0);
    gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    gl.clearColor(frame.clear[0] / 255, frame.clear[1] / 255, frame.clear[2] / 255, 1);
    return {quads: shown.length, drawCalls: runs.length, textures: new Set(runs.map((r) => r.texture)).size,
      atlas};
  }

  function draw() {
    gl.clear(gl.COLOR_BUFFER_BIT);
    for (const run of runs) {
      if (run.blend) gl.enable(gl.BLEND); else gl.disable(gl.BLEND);
      gl.bindTexture(gl.TEXTURE_2D, run.texture);
      gl.drawElements(gl.TRIANGLES, run.count, gl.UNSIGNED_SHORT, run.first * 2);
    }
  }

  window.plain = {setUp, draw};
}());
