'use strict';
/* A small skin shaped like a generated one: variables, margins, listeners, an element
 * tree with a button and a translated text, one hotspot template, translations. */
module.exports = `function rotavistaSkin(player,base) {
	player.addVariable('opt_info', 2, false, { ignoreInState: 0 });
	player.addVariable('hs_color', 0, '', { ignoreInState: 1, customProperty: { variableType: 0, propertyType: 1, defaultValue: 'red' } });
	player.addVariable('ud_shop', 0, '', { ignoreInState: 1, customProperty: { variableType: 0, propertyType: 0, defaultValue: '' } });
	var me=this;
	var skin=this;
	var hotspotTemplates={};
	this.player=player;
	player.setApiVersion(7);
	this.player.skinObj=this;
	this.divSkin=player.divSkin;
	this.wzUserdata=player.userdata;
	var basePath="";
	if (base && base!='?') basePath=base;
	window.skinEvents=[];
	window.skinTicks=0;
	player.setMargins(10,20,30,40);
	this.updateSize=function(startElement) {
		var stack=[startElement];
		while (stack.length>0) {
			var e=stack.pop();
			if (e.wzUpdatePosition) e.wzUpdatePosition();
			for (var i=0;i<e.childNodes.length;i++) stack.push(e.childNodes[i]);
		}
	};
	player.addListener('changenode', function() { me.wzUserdata=player.userdata; me.languageChanged(); });
	this._=function(text, params) { return player._(text, params); };
	this.languageChanged=function() {
		var stack=[me.divSkin];
		while (stack.length>0) {
			var e=stack.pop();
			if (e.wzUpdateText) e.wzUpdateText();
			for (var i=0;i<e.childNodes.length;i++) stack.push(e.childNodes[i]);
		}
	};
	player.addListener('sizechanged', function () { me.updateSize(me.divSkin);});
	player.addListener('languagechanged', this.languageChanged);
	this.addSkin=function() {
		var layer=document.createElement('div');
		layer.wzPermeable=true;
		layer.style.cssText='position:absolute;left:0;top:0;width:100%;height:100%;';
		me._layer=layer;
		var button=document.createElement('div');
		button.id='stub-button';
		button.wzPermeable=false;
		button.style.cssText='position:absolute;right:0;bottom:0;width:60px;height:40px;background:#333;';
		button.onclick=function() { player.toggleAutorotate(); window.skinEvents.push('button'); };
		me._button=button;
		var text=document.createElement('div');
		text.id='stub-text';
		text.style.cssText='position:absolute;left:0;top:0;width:200px;height:20px;';
		text.wzUpdateText=function() { text.textContent=me._('Hello %1', [player.userdata.title]); };
		text.wzUpdateText();
		me._text=text;
		layer.appendChild(button);
		layer.appendChild(text);
		me.divSkin.appendChild(layer);
	};
	function SkinHotspotClass_stub(parentScope, hotspot) {
		var me=this;
		this.parentScope=parentScope;
		this.hotspot=hotspot;
		this.wzUserdata=player.userdata;
		var el=document.createElement('div');
		el.className='stub-hotspot';
		el.setAttribute('data-id', hotspot.id);
		el.setAttribute('data-color', player.getVariableValue('hs_color', hotspot.id));
		el.textContent=hotspot.title;
		el.style.cssText='position:absolute;left:-10px;top:-10px;width:20px;height:20px;background:#0f0;';
		el.onclick=function() { player.triggerEvent('hsproxyclick', { id: hotspot.id, url: hotspot.url }); };
		me.__div=el;
	}
	me.addSkinHotspot=function(hotspot) {
		var hsinst = null;
		{
			hotspot.skinid = 'ht_stub';
			hsinst = new SkinHotspotClass_stub(me, hotspot);
		if (!hotspotTemplates.hasOwnProperty(hotspot.skinid)) {
			hotspotTemplates[hotspot.skinid] = [];
		}
		hotspotTemplates[hotspot.skinid].push(hsinst);
		}
		return hsinst;
	};
	me.removeSkinHotspots=function() {
		hotspotTemplates = {};
	};
	player.addListener('hotspotsremoved',function() {
		me.removeSkinHotspots();
	});
	me.hotspotCount=function() { return (hotspotTemplates['ht_stub'] || []).length; };
	['configloaded','changenode','viewerinit','sizechanged','imagesready','hotspotsremoved','varchanged_opt_info',
	 'viewstatechanged','autorotatechanged','fullscreenenter','fullscreenexit','languagechanged','hsproxyclick','playerclick','hotspotsupdated'].forEach(function(n) {
		player.addListener(n, function() { window.skinEvents.push(n); });
	});
	me.skinTimerEvent=function() {
		window.skinTicks++;
	};
	player.addListener('timer', me.skinTimerEvent);
	me.addSkin();
	me.skinTimerEvent();
	player.addTranslations({"languages":["de"],"translations":{"Hello %1":["Hallo %1"]}})
	if (!player.languageSet) player.setLanguage(window.navigator.language);
};
`;
