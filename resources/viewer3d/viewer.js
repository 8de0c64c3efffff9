// The 3D model preview: renders the project's model with three.js and talks to the program
// through the web channel object "callback".
(function () {
  'use strict';

  var state = { renderer: null, scene: null, camera: null, controls: null, model: null, callback: null };
  // Set once the channel is up; tests and the program read it.
  window.rtvPreview = { ready: false, webgl: false, modelFileName: '', error: '' };

  function status(text) {
    var el = document.getElementById('status');
    if (el) el.textContent = text;
  }

  function setupScene() {
    var canvas = document.getElementById('view');
    try {
      state.renderer = new THREE.WebGLRenderer({ canvas: canvas, antialias: true });
    } catch (e) {
      window.rtvPreview.error = String(e);
      status('WebGL is not available here.');
      return false;
    }
    window.rtvPreview.webgl = true;
    state.renderer.setPixelRatio(window.devicePixelRatio || 1);
    state.scene = new THREE.Scene();
    state.scene.background = new THREE.Color(0x2b2b2b);
    state.camera = new THREE.PerspectiveCamera(45, 1, 0.01, 1000);
    state.camera.position.set(0, 0, 3);
    state.scene.add(new THREE.HemisphereLight(0xffffff, 0x444444, 0.55));
    var sun = new THREE.DirectionalLight(0xffffff, 0.6);
    sun.position.set(3, 5, 4);
    state.scene.add(sun);
    state.controls = new THREE.OrbitControls(state.camera, canvas);
    state.controls.enableDamping = true;
    window.addEventListener('resize', resize);
    resize();
    animate();
    return true;
  }

  function resize() {
    if (!state.renderer) return;
    var w = window.innerWidth, h = window.innerHeight;
    state.renderer.setSize(w, h, false);
    state.camera.aspect = w / Math.max(1, h);
    state.camera.updateProjectionMatrix();
  }

  function animate() {
    requestAnimationFrame(animate);
    state.controls.update();
    state.renderer.render(state.scene, state.camera);
  }

  // The model's bytes, piece by piece into one buffer; done(buffer) or failed(text), unless a
  // newer model is asked for meanwhile (its generation then differs).
  var loading = 0;
  function readModel(done, failed) {
    var generation = ++loading;
    state.callback.modelFile(function (file) {
      if (generation !== loading) return;
      if (file.error) { failed(file.error); return; }
      var buffer = new Uint8Array(file.size), offset = 0, piece = 0;
      function next() {
        if (piece >= file.pieces) { done(buffer.buffer); return; }
        state.callback.modelPiece(piece++, function (data) {
          if (generation !== loading) return;
          var bytes = atob(data);
          for (var i = 0; i < bytes.length && offset < buffer.length; ++i) buffer[offset++] = bytes.charCodeAt(i);
          next();
        });
      }
      next();
    });
  }

  // Centres the model and places the camera so that all of it shows.
  function frameModel(object) {
    var box = new THREE.Box3().setFromObject(object);
    var size = box.getSize(new THREE.Vector3()), centre = box.getCenter(new THREE.Vector3());
    object.position.sub(centre);
    var radius = Math.max(size.x, size.y, size.z) || 1;
    state.camera.near = radius / 100;
    state.camera.far = radius * 100;
    state.camera.position.set(0, 0, radius * 2);
    state.camera.updateProjectionMatrix();
    state.controls.target.set(0, 0, 0);
  }

  function showModel(object) {
    window.rtvPreview.modelShown = true;
    if (state.model) state.scene.remove(state.model);
    state.model = object;
    state.scene.add(object);
    frameModel(object);
    status('');
  }

  function loadModel(fileName) {
    window.rtvPreview.modelFileName = fileName;
    window.rtvPreview.modelShown = false;
    if (!fileName) { status('No model file.'); return; }
    if (!state.scene) return;
    readModel(function (data) {
      var lower = fileName.toLowerCase();
      try {
        if (lower.endsWith('.obj')) {
          showModel(new THREE.OBJLoader().parse(new TextDecoder().decode(data)));
        } else {
          new THREE.GLTFLoader().parse(data, '', function (gltf) { showModel(gltf.scene); },
            function (error) { status('The model cannot be shown: ' + error); });
        }
      } catch (e) {
        status('The model cannot be shown: ' + e);
      }
    }, status);
  }

  function start() {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      state.callback = channel.objects.callback;
      setupScene();
      state.callback.modelFileNameChanged.connect(loadModel);
      loadModel(state.callback.modelFileName);
      window.rtvPreview.ready = true;
    });
  }

  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', start);
  else
    start();
})();
