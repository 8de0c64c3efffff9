// The PDF viewer page of skin PDF elements: pdf.js's viewer components driven by the page's
// query. "file" is the document's address (one encoded value, so names with "&" or "#" stay
// whole), a document of the viewer's own output; "toolbar", "sidebar", "textsearch", "fullscreen", "printing", "download", "tools"
// and "enablelinks" are "true" or "false"; "#page=" is the page to open (1 when it is not
// a number above 0). The skin turns pages through window.PDFViewerApplication.page.
import * as pdfjsLib from '../build/pdf.min.mjs';

globalThis.pdfjsLib = pdfjsLib;
const { EventBus, LinkTarget, PDFFindController, PDFLinkService, PDFViewer } = await import('./pdf_viewer.mjs');

const here = (relative) => new URL(relative, import.meta.url).href;
pdfjsLib.GlobalWorkerOptions.workerSrc = here('../build/pdf.worker.min.mjs');

const $ = (id) => document.getElementById(id);

// The query's switches: a control is off only for the text "false", as the skin writes it.
function readOptions(location) {
  const query = new URLSearchParams(location.search);
  const on = (name) => query.get(name) !== 'false';
  const hash = new URLSearchParams(location.hash.slice(1));
  const page = parseInt(hash.get('page'), 10);
  return {
    file: query.get('file') || '',
    toolbar: on('toolbar'),
    sidebar: on('sidebar'),
    textsearch: on('textsearch'),
    fullscreen: on('fullscreen'),
    printing: on('printing'),
    download: on('download'),
    tools: on('tools'),
    enablelinks: on('enablelinks'),
    page: Number.isFinite(page) && page > 0 ? page : 1,
  };
}

const options = readOptions(window.location);

const eventBus = new EventBus();
const linkService = new PDFLinkService({ eventBus, externalLinkTarget: LinkTarget.BLANK, externalLinkRel: 'noopener noreferrer' });
linkService.externalLinkEnabled = options.enablelinks;
const findController = new PDFFindController({ eventBus, linkService });
const container = $('viewerContainer');
const pdfViewer = new PDFViewer({ container, eventBus, linkService, findController });
linkService.setViewer(pdfViewer);

let pdfDocument = null;
// A page asked for before the pages exist is turned to once they do.
let pendingPage = options.page;

// What the skin script uses of the viewer.
window.PDFViewerApplication = {
  pdfViewer,
  eventBus,
  get pdfDocument() { return pdfDocument; },
  get pagesCount() { return pdfDocument ? pdfDocument.numPages : 0; },
  get page() { return pdfDocument ? pdfViewer.currentPageNumber : pendingPage; },
  set page(value) {
    const page = Number(value);
    if (!Number.isInteger(page) || page < 1)
      return;
    if (pdfViewer.pagesCount > 0)
      pdfViewer.currentPageNumber = Math.min(page, pdfViewer.pagesCount);
    else
      pendingPage = page;
  },
};

// Controls: the tool bar, and in it only the buttons the query leaves on. The viewer
// has no open-file, bookmark or document-properties buttons at all.
document.body.classList.toggle('notoolbar', !options.toolbar);
$('toolbar').hidden = !options.toolbar;
const canFullscreen = options.fullscreen && document.fullscreenEnabled;
for (const [id, on] of [['sidebarToggle', options.sidebar], ['viewFind', options.textsearch],
  ['presentationMode', canFullscreen], ['print', options.printing], ['download', options.download],
  ['secondaryToolbarToggle', options.tools]])
  $(id).hidden = !on;

function showError(message) {
  const box = $('errorMessage');
  box.textContent = message;
  box.hidden = false;
}

// Navigation and zoom.
$('previous').onclick = () => pdfViewer.previousPage();
$('next').onclick = () => pdfViewer.nextPage();
$('pageNumber').onchange = (event) => { window.PDFViewerApplication.page = event.target.value; };
$('zoomIn').onclick = () => pdfViewer.increaseScale();
$('zoomOut').onclick = () => pdfViewer.decreaseScale();
$('scaleSelect').onchange = (event) => { pdfViewer.currentScaleValue = event.target.value; };
eventBus.on('pagechanging', ({ pageNumber }) => { $('pageNumber').value = pageNumber; });
eventBus.on('scalechanging', ({ presetValue, scale }) => {
  const select = $('scaleSelect');
  const preset = presetValue || String(scale);
  if ([...select.options].some((option) => option.value === preset && !option.hidden)) {
    select.value = preset;
  } else {
    const custom = select.querySelector('option[value="custom"]');
    custom.textContent = `${Math.round(scale * 100)}%`;
    select.value = 'custom';
  }
});

// Side bar: the document's outline, or its pages when it has none.
function outlineList(items) {
  const list = document.createElement('ul');
  for (const item of items) {
    const entry = document.createElement('li');
    const link = document.createElement('a');
    link.textContent = item.title;
    link.onclick = () => { if (item.dest) linkService.goToDestination(item.dest); return false; };
    entry.append(link);
    if (item.items && item.items.length)
      entry.append(outlineList(item.items));
    list.append(entry);
  }
  return list;
}

async function fillSidebar() {
  const sidebar = $('sidebar');
  const outline = await pdfDocument.getOutline();
  if (outline && outline.length) {
    sidebar.replaceChildren(outlineList(outline));
    return;
  }
  const pages = [];
  for (let n = 1; n <= pdfDocument.numPages; n++) {
    const link = document.createElement('a');
    link.textContent = `Page ${n}`;
    link.onclick = () => { pdfViewer.currentPageNumber = n; return false; };
    pages.push(link);
  }
  sidebar.replaceChildren(...pages);
}
$('sidebarToggle').onclick = () => { $('sidebar').hidden = !$('sidebar').hidden; };

// Find bar.
function find(type, findPrevious = false) {
  eventBus.dispatch('find', {
    source: null,
    type,
    query: $('findInput').value,
    caseSensitive: $('findMatchCase').checked,
    entireWord: false,
    highlightAll: $('findHighlightAll').checked,
    findPrevious,
    matchDiacritics: false,
  });
}
$('viewFind').onclick = () => {
  const bar = $('findbar');
  bar.hidden = !bar.hidden;
  if (!bar.hidden)
    $('findInput').focus();
};
$('findInput').oninput = () => find('');
$('findInput').onkeydown = (event) => { if (event.key === 'Enter') find('again', event.shiftKey); };
$('findNext').onclick = () => find('again');
$('findPrevious').onclick = () => find('again', true);
$('findHighlightAll').onchange = () => find('highlightallchange');
$('findMatchCase').onchange = () => find('casesensitivitychange');
eventBus.on('updatefindmatchescount', ({ matchesCount }) => {
  $('findMessage').textContent = matchesCount.total ? `${matchesCount.current} of ${matchesCount.total}` : '';
});
eventBus.on('updatefindcontrolstate', ({ state, matchesCount }) => {
  // 1: not found
  $('findMessage').textContent = state === 1 ? 'Phrase not found'
    : matchesCount && matchesCount.total ? `${matchesCount.current} of ${matchesCount.total}` : '';
});

// Tools.
$('secondaryToolbarToggle').onclick = () => { $('secondaryToolbar').hidden = !$('secondaryToolbar').hidden; };
$('firstPage').onclick = () => { pdfViewer.currentPageNumber = 1; };
$('lastPage').onclick = () => { pdfViewer.currentPageNumber = pdfViewer.pagesCount; };
$('pageRotateCw').onclick = () => { pdfViewer.pagesRotation = (pdfViewer.pagesRotation + 90) % 360; };
$('pageRotateCcw').onclick = () => { pdfViewer.pagesRotation = (pdfViewer.pagesRotation + 270) % 360; };

// Full screen shows whole pages; leaving it restores the zoom.
let scaleBeforeFullscreen = null;
$('presentationMode').onclick = () => {
  scaleBeforeFullscreen = pdfViewer.currentScaleValue;
  container.requestFullscreen().then(() => { pdfViewer.currentScaleValue = 'page-fit'; }, () => {});
};
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement && scaleBeforeFullscreen !== null) {
    pdfViewer.currentScaleValue = scaleBeforeFullscreen;
    scaleBeforeFullscreen = null;
  }
});

// Download: the bytes the viewer has, under the document's own name.
function documentName() {
  try {
    const name = decodeURIComponent(new URL(options.file, window.location.href).pathname.split('/').pop());
    return name || 'document.pdf';
  } catch {
    return 'document.pdf';
  }
}
$('download').onclick = async () => {
  if (!pdfDocument)
    return;
  const url = URL.createObjectURL(new Blob([await pdfDocument.getData()], { type: 'application/pdf' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = documentName();
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
};

// Printing: every page drawn at print resolution into the print container.
async function print() {
  if (!pdfDocument || !options.printing)
    return;
  const printContainer = $('printContainer');
  const urls = [];
  for (let n = 1; n <= pdfDocument.numPages; n++) {
    const page = await pdfDocument.getPage(n);
    const viewport = page.getViewport({ scale: 150 / 72, rotation: pdfViewer.pagesRotation });
    const canvas = document.createElement('canvas');
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    await page.render({ canvas, canvasContext: canvas.getContext('2d'), viewport, intent: 'print' }).promise;
    const blob = await new Promise((resolve) => canvas.toBlob(resolve));
    const image = document.createElement('img');
    const url = URL.createObjectURL(blob);
    urls.push(url);
    image.src = url;
    await image.decode();
    printContainer.append(image);
  }
  window.addEventListener('afterprint', () => {
    printContainer.replaceChildren();
    urls.forEach((url) => URL.revokeObjectURL(url));
  }, { once: true });
  window.print();
}
$('print').onclick = print;
// The browser's own print command would print the viewer's controls.
window.addEventListener('keydown', (event) => {
  if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'p') {
    event.preventDefault();
    print();
  }
});

eventBus.on('pagesinit', () => {
  pdfViewer.currentScaleValue = 'auto';
  pdfViewer.currentPageNumber = Math.min(pendingPage, pdfViewer.pagesCount);
  $('numPages').textContent = `of ${pdfViewer.pagesCount}`;
  $('pageNumber').max = pdfViewer.pagesCount;
});

// The viewer stands in the output's "3rdparty/pdfjs/web" folder and shows the output's own
// documents only: anyone can write an address into its query, and the page it shows runs under
// the address the user published. A document of another site, another scheme or another folder
// of the same site, or one whose path hides separators or dots behind percent signs (which a
// server may read as a way out of the folder), is not fetched.
function ownDocument(file) {
  const output = new URL('../../../', import.meta.url);
  let url;
  try {
    url = new URL(file, window.location.href);
  } catch {
    return null;
  }
  const inside = url.protocol === output.protocol && url.host === output.host && !url.username && !url.password
    && url.pathname.startsWith(output.pathname);
  return inside && !/%2e|%2f|%5c|\\/i.test(url.pathname) ? url.href : null;
}

async function open() {
  if (!options.file) {
    showError('No PDF file was given.');
    return;
  }
  const file = ownDocument(options.file);
  if (!file) {
    showError('This viewer shows only the documents of the page it belongs to.');
    return;
  }
  try {
    pdfDocument = await pdfjsLib.getDocument({
      url: file,
      cMapUrl: here('../cmaps/'),
      cMapPacked: true,
      standardFontDataUrl: here('../standard_fonts/'),
      wasmUrl: here('../wasm/'),
    }).promise;
  } catch (error) {
    showError(`The PDF file could not be loaded: ${error && error.message ? error.message : error}`);
    return;
  }
  linkService.setDocument(pdfDocument, null);
  pdfViewer.setDocument(pdfDocument);
  if (options.sidebar && options.toolbar)
    fillSidebar();
}

open();
