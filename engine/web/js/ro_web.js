// The browser side of the web backend (engine/web): WebGL drawing, Canvas 2D labels, Web Audio,
// localStorage and the bridge's page elements. The page (web/page/game.js) sets up
// Module.roPage before the game starts: the canvas and its WebGL context, the decoded images
// and sounds, the audio context, the banner and leaderboard elements.
mergeInto(LibraryManager.library, {
  $roGl__deps: [],
  $roGl: {
    textures: [],
    program: null,
    buffer: null,
    picture: null,  // framebuffer and texture a cross-fade's incoming picture is drawn on
    pictureSize: [0, 0],
    init: function () {
      var page = Module['roPage'];
      var gl = page.gl;
      var vs = 'attribute vec2 p;attribute vec2 t;attribute vec4 c;uniform vec2 s;' +
        'varying vec2 vt;varying vec4 vc;' +
        'void main(){gl_Position=vec4(p.x/s.x*2.0-1.0,p.y/s.y*2.0-1.0,0.0,1.0);vt=t;vc=c;}';
      // High precision where the device has it: half floats resolve no finer than about a texel
      // near the far edge of a 2048-texel atlas page.
      var fs =
        '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
        'uniform sampler2D tex;varying vec2 vt;varying vec4 vc;' +
        'void main(){gl_FragColor=texture2D(tex,vt)*vc;}';
      function shader(kind, text) {
        var s = gl.createShader(kind);
        gl.shaderSource(s, text);
        gl.compileShader(s);
        return s;
      }
      var program = gl.createProgram();
      gl.attachShader(program, shader(gl.VERTEX_SHADER, vs));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER, fs));
      gl.linkProgram(program);
      roGl.program = program;
      roGl.attr = [gl.getAttribLocation(program, 'p'), gl.getAttribLocation(program, 't'),
                   gl.getAttribLocation(program, 'c')];
      roGl.scale = gl.getUniformLocation(program, 's');
      roGl.buffer = gl.createBuffer();
      roGl.pictureQuad = gl.createBuffer();  // a cross-fade's incoming picture, over the frame
      // Texture 0: one white pixel, for solid quads.
      roGl.textures[0] = roGl.upload(new Uint8Array([255, 255, 255, 255]), 1, 1);
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    },
    upload: function (source, w, h) {
      var gl = Module['roPage'].gl;
      var t = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      // Pixels given as bytes, or none (null: transparent texels of the given size).
      if (source === null || source instanceof Uint8Array) {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, source);
      } else {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
      }
      // Any size (WebGL 1 allows no mipmaps or repeat on sizes that are not powers of two).
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      return t;
    },
    // The vertices as web_renderer.cpp lays them out: x, y, u, v, r, g, b, a, 32 bytes each.
    bindVertices: function (buffer) {
      var gl = Module['roPage'].gl;
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.vertexAttribPointer(roGl.attr[0], 2, gl.FLOAT, false, 32, 0);
      gl.vertexAttribPointer(roGl.attr[1], 2, gl.FLOAT, false, 32, 8);
      gl.vertexAttribPointer(roGl.attr[2], 4, gl.FLOAT, false, 32, 16);
    },
    add: function (texture) {
      var id = roGl.textures.indexOf(null, 1);
      if (id < 0) id = roGl.textures.length;
      roGl.textures[id] = texture;
      return id;
    },
    ensurePicture: function (w, h) {
      var gl = Module['roPage'].gl;
      if (roGl.picture && roGl.pictureSize[0] === w && roGl.pictureSize[1] === h) return;
      if (roGl.picture) {
        gl.deleteFramebuffer(roGl.picture.fb);
        gl.deleteTexture(roGl.picture.tex);
      }
      var tex = roGl.upload(null, 1, 1);
      gl.bindTexture(gl.TEXTURE_2D, tex);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      var fb = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      roGl.picture = {fb: fb, tex: tex};
      roGl.pictureSize = [w, h];
    },
  },

  ro_web_image_texture__deps: ['$roGl'],
  ro_web_image_texture: function (pathPtr) {
    var page = Module['roPage'];
    if (!roGl.program) roGl.init();
    var image = page.images[UTF8ToString(pathPtr)];
    if (!image) return 0;
    return roGl.add(roGl.upload(image));
  },

  ro_web_max_texture_size__deps: ['$roGl'],
  ro_web_max_texture_size: function () {
    if (!roGl.program) roGl.init();
    var gl = Module['roPage'].gl;
    return gl.getParameter(gl.MAX_TEXTURE_SIZE);
  },

  ro_web_atlas_page__deps: ['$roGl'],
  ro_web_atlas_page: function (size) {
    if (!roGl.program) roGl.init();
    return roGl.add(roGl.upload(null, size, size));
  },

  // The frame comes from the image itself laid one texel off in each of the eight directions,
  // then the image in place over them: the frame's texels are its edge's, as clamping reads.
  ro_web_atlas_put__deps: ['$roGl'],
  ro_web_atlas_put: function (page, pathPtr, x, y) {
    var image = Module['roPage'].images[UTF8ToString(pathPtr)];
    if (!image || !roGl.textures[page]) return 0;
    var gl = Module['roPage'].gl;
    gl.bindTexture(gl.TEXTURE_2D, roGl.textures[page]);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    var offsets = [-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1, 0, 0];
    for (var i = 0; i < offsets.length; i += 2) {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, x + offsets[i], y + offsets[i + 1], gl.RGBA,
                       gl.UNSIGNED_BYTE, image);
    }
    return 1;
  },

  ro_web_text_texture__deps: ['$roGl'],
  ro_web_text_texture: function (textPtr, fontPtr, size, outline, width, height) {
    var page = Module['roPage'];
    if (!roGl.program) roGl.init();
    if (width <= 0 || height <= 0) return 0;
    // Drawn at the canvas's pixel scale, so labels stay sharp on a phone's dense screen.
    var scale = Math.max(1, Math.min(4, page.pixelScale || 1));
    var c = document.createElement('canvas');
    c.width = Math.ceil(width * scale);
    c.height = Math.ceil(height * scale);
    var g = c.getContext('2d');
    g.scale(scale, scale);
    var px = Math.max(1, Math.round(size));
    g.font = px + 'px "' + page.fontFamily(UTF8ToString(fontPtr)) + '"';
    g.textBaseline = 'alphabetic';
    var text = UTF8ToString(textPtr);
    var m = g.measureText(text);
    var ascent = m.fontBoundingBoxAscent || px * 0.8;
    var x = outline;
    var y = outline + ascent;
    if (outline > 0) {
      // SDL_ttf grows each glyph by the outline's width on every side.
      g.lineJoin = 'round';
      g.lineWidth = 2 * outline;
      g.strokeStyle = '#000';
      g.strokeText(text, x, y);
    }
    g.fillStyle = '#fff';
    g.fillText(text, x, y);
    return roGl.add(roGl.upload(c));
  },

  ro_web_release_texture__deps: ['$roGl'],
  ro_web_release_texture: function (id) {
    if (id <= 0 || !roGl.textures[id]) return;
    Module['roPage'].gl.deleteTexture(roGl.textures[id]);
    roGl.textures[id] = null;
  },

  ro_web_draw__deps: ['$roGl'],
  ro_web_draw: function (verts, vertexCount, runs, runCount, pictures, pictureCount, r, g, b) {
    var page = Module['roPage'];
    var gl = page.gl;
    if (!roGl.program) roGl.init();
    var w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    gl.useProgram(roGl.program);
    roGl.bindVertices(roGl.buffer);
    gl.bufferData(gl.ARRAY_BUFFER, HEAPF32.subarray(verts >> 2, (verts >> 2) + vertexCount * 8),
                  gl.STREAM_DRAW);
    gl.enableVertexAttribArray(roGl.attr[0]);
    gl.enableVertexAttribArray(roGl.attr[1]);
    gl.enableVertexAttribArray(roGl.attr[2]);
    gl.uniform2f(roGl.scale, page.canvasSize[0], page.canvasSize[1]);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, w, h);
    gl.clearColor(r / 255, g / 255, b / 255, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    var picture = -1;
    function layPicture() {
      // The incoming picture over the frame at the fade's opacity: out·(1−t) + in·t.
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, 0, w, h);
      var o = HEAPF32[(pictures >> 2) + picture];
      var cw = page.canvasSize[0], ch = page.canvasSize[1];
      var quad = new Float32Array([0, 0, 0, 0, 1, 1, 1, o, cw, 0, 1, 0, 1, 1, 1, o,
        cw, ch, 1, 1, 1, 1, 1, o, 0, 0, 0, 0, 1, 1, 1, o, cw, ch, 1, 1, 1, 1, 1, o,
        0, ch, 0, 1, 1, 1, 1, o]);
      roGl.bindVertices(roGl.pictureQuad);
      gl.bufferData(gl.ARRAY_BUFFER, quad, gl.STREAM_DRAW);
      gl.bindTexture(gl.TEXTURE_2D, roGl.picture.tex);
      gl.drawArrays(gl.TRIANGLES, 0, 6);
      roGl.bindVertices(roGl.buffer);
    }
    for (var i = 0; i < runCount; ++i) {
      var at = (runs >> 2) + i * 4;
      var tex = HEAP32[at], first = HEAP32[at + 1], count = HEAP32[at + 2], pic = HEAP32[at + 3];
      if (pic !== picture) {
        if (picture >= 0) layPicture();
        picture = pic;
        if (picture >= 0) {
          roGl.ensurePicture(w, h);
          gl.bindFramebuffer(gl.FRAMEBUFFER, roGl.picture.fb);
          gl.viewport(0, 0, w, h);
          gl.clear(gl.COLOR_BUFFER_BIT);
        }
      }
      if (count <= 0) continue;
      gl.bindTexture(gl.TEXTURE_2D, roGl.textures[tex] || roGl.textures[0]);
      gl.drawArrays(gl.TRIANGLES, first, count);
    }
    if (picture >= 0) layPicture();
    page.frameDrawn();
  },

  ro_web_sound_preload: function (pathPtr) {
    Module['roPage'].preloadSound(UTF8ToString(pathPtr));
  },
  ro_web_sound_play: function (pathPtr, loop, pitch, pan, gain) {
    Module['roPage'].playSound(UTF8ToString(pathPtr), loop !== 0, pitch, pan, gain);
  },
  ro_web_sound_volume: function (volume) {
    Module['roPage'].setVolume(volume);
  },
  ro_web_sound_stop_music: function () {},

  ro_web_log: function (linePtr) {
    console.log(UTF8ToString(linePtr));
  },

  ro_web_store_load__deps: ['$stringToNewUTF8'],
  ro_web_store_load: function (prefixPtr) {
    var prefix = UTF8ToString(prefixPtr);
    var lines = '';
    try {
      for (var i = 0; i < localStorage.length; ++i) {
        var key = localStorage.key(i);
        if (key && key.indexOf(prefix) === 0) {
          lines += key.substring(prefix.length) + '=' + localStorage.getItem(key) + '\n';
        }
      }
    } catch (e) {
      console.log('robo-orchard: cannot read saved progress: ' + e);
    }
    return stringToNewUTF8(lines);
  },
  ro_web_store_save: function (keyPtr, value) {
    try {
      localStorage.setItem(UTF8ToString(keyPtr), String(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // The file shelf (ro/web/web_shelf.h): one character a byte, U+0000 … U+00FF.
  ro_web_shelf_read__deps: ['malloc', 'free'],
  ro_web_shelf_read: function (keyPtr, maxBytes, sizePtr) {
    var text = null;
    try {
      text = localStorage.getItem(UTF8ToString(keyPtr));
    } catch (e) {
      return 0;  // storage turned off: nothing is kept
    }
    if (text === null || text.length > maxBytes) return 0;
    var bytes = _malloc(Math.max(1, text.length));
    for (var i = 0; i < text.length; ++i) {
      var c = text.charCodeAt(i);
      if (c > 255) {  // not written by the shelf
        _free(bytes);
        return 0;
      }
      HEAPU8[bytes + i] = c;
    }
    HEAP32[sizePtr >> 2] = text.length;
    return bytes;
  },
  ro_web_shelf_write__deps: ['$stringToNewUTF8'],
  ro_web_shelf_write: function (keyPtr, bytesPtr, size) {
    var parts = [];
    // fromCharCode takes the bytes as arguments: a few thousand at a time.
    for (var at = 0; at < size; at += 8192) {
      parts.push(String.fromCharCode.apply(null,
        HEAPU8.subarray(bytesPtr + at, bytesPtr + Math.min(size, at + 8192))));
    }
    try {
      localStorage.setItem(UTF8ToString(keyPtr), parts.join(''));
      return 0;
    } catch (e) {
      return stringToNewUTF8((e && e.name) || String(e));
    }
  },

  ro_web_shelf_list__deps: ['$stringToNewUTF8'],
  ro_web_shelf_list: function (prefixPtr) {
    var prefix = UTF8ToString(prefixPtr);
    var names = [];
    try {
      for (var i = 0; i < localStorage.length; ++i) {
        var key = localStorage.key(i);
        if (key !== null && key.startsWith(prefix)) names.push(key.substring(prefix.length));
      }
    } catch (e) {
      return 0;  // storage turned off: nothing is kept
    }
    return stringToNewUTF8(names.join('\n'));
  },
  ro_web_shelf_remove: function (keyPtr) {
    try {
      localStorage.removeItem(UTF8ToString(keyPtr));
    } catch (e) { /* storage turned off: nothing was kept */ }
  },

  // The shared leaderboard (web_online.cpp). The answers are calls into the game, made from the
  // browser's own tasks, never while the game is in the middle of a frame.
  $roOnline__deps: ['malloc', 'free'],
  $roOnline: {
    // `text` as a C string for the length of one call into the game.
    withText: function (text, call) {
      var length = lengthBytesUTF8(text) + 1;
      var at = _malloc(length);
      stringToUTF8(text, at, length);
      try {
        call(at, length - 1);
      } finally {
        _free(at);
      }
    },
  },
  ro_web_random: function (bytesPtr, count) {
    if (!self.crypto || !self.crypto.getRandomValues) return 0;
    self.crypto.getRandomValues(HEAPU8.subarray(bytesPtr, bytesPtr + count));
    return 1;
  },
  ro_web_can_digest: function () {
    return self.crypto && self.crypto.subtle ? 1 : 0;
  },
  ro_web_sha256__deps: ['$roOnline'],
  ro_web_sha256: function (request, bytesPtr, size) {
    var bytes = HEAPU8.slice(bytesPtr, bytesPtr + size);
    self.crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
      var hex = Array.from(new Uint8Array(digest), function (b) {
        return b.toString(16).padStart(2, '0');
      }).join('');
      roOnline.withText(hex, function (at) { Module['_ro_web_online_digested'](request, at); });
    }, function (e) {
      console.log('robo-orchard: a run could not be hashed for the shared leaderboard: ' + e);
    });
  },
  ro_web_fetch__deps: ['$roOnline'],
  ro_web_fetch: function (request, urlPtr, bodyPtr) {
    var url = UTF8ToString(urlPtr);
    // Plain JSON with no header but its type: the server answers the preflight for the site's
    // origin. No cookies, no referrer; fifteen seconds at most, as the desktop's curl.
    var init = {method: 'GET', credentials: 'omit', referrerPolicy: 'no-referrer', cache: 'no-store',
      redirect: 'error'};
    if (bodyPtr) {
      init.method = 'POST';
      init.headers = {'Content-Type': 'application/json'};
      init.body = UTF8ToString(bodyPtr);
    }
    var abort = new AbortController();
    init.signal = abort.signal;
    var timer = setTimeout(function () { abort.abort(); }, 15000);
    var answer = function (status, text) {
      clearTimeout(timer);
      roOnline.withText(text, function (at, length) {
        Module['_ro_web_online_answered'](request, status, at, length);
      });
    };
    fetch(url, init).then(function (response) {
      return response.text().then(function (text) { answer(response.status, text); });
    }).catch(function () { answer(0, ''); });
  },
  ro_web_wake_after: function (milliseconds) {
    setTimeout(function () { Module['_ro_web_online_wake'](); }, milliseconds);
  },

  ro_web_banner: function (shown) {
    Module['roPage'].showBanner(shown !== 0);
  },
  ro_web_submit_score: function (idPtr, score) {
    Module['roPage'].submitScore(UTF8ToString(idPtr), score);
  },
  ro_web_show_leaderboards: function (idPtr, headingPtr, rowsPtr, open) {
    Module['roPage'].showLeaderboard(UTF8ToString(idPtr), UTF8ToString(headingPtr),
                                     rowsPtr ? JSON.parse(UTF8ToString(rowsPtr)) : null, open !== 0);
  },
  ro_web_bridge_trace: function (wordsPtr) {
    Module['roPage'].bridgeTrace(UTF8ToString(wordsPtr));
  },
});
