
	/* ---------- translations ---------- */

	function Translations() {
		this.table = table();
		this.languages = [];
		this.projectLanguage = '';
	}
	Translations.prototype.merge = function (obj) {
		if (!obj || typeof obj !== 'object') return;
		var langs = Array.isArray(obj.languages) ? obj.languages : [];
		var self = this;
		if (obj.projectLanguage) this.projectLanguage = obj.projectLanguage;
		langs.forEach(function (l) { if (self.languages.indexOf(l) < 0) self.languages.push(l); });
		var tr = obj.translations || {};
		Object.keys(tr).forEach(function (source) {
			var row = self.table[source] || (self.table[source] = table());
			(tr[source] || []).forEach(function (text, i) { if (text) row[langs[i]] = text; });
		});
	};
	/* "de-DE" finds "de" and "de" finds "de-CH" when no exact table exists. */
	Translations.prototype.resolve = function (code) {
		if (!code) return '';
		var c = String(code).toLowerCase(), main = c.split(/[-_]/)[0];
		var list = this.languages.concat(this.projectLanguage ? [this.projectLanguage] : []);
		for (var i = 0; i < list.length; i++) if (list[i].toLowerCase() === c) return list[i];
		for (i = 0; i < list.length; i++) if (list[i].toLowerCase() === main) return list[i];
		for (i = 0; i < list.length; i++) if (list[i].toLowerCase().split(/[-_]/)[0] === main) return list[i];
		return code;
	};
	Translations.prototype.lookup = function (text, lang) {
		var row = this.table[text];
		return row && row[lang] ? row[lang] : text;
	};
